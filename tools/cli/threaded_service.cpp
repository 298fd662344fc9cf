#include "tools/cli/threaded_service.h"

#include "tools/cli/scan_options.h"

namespace {
const QString kThreadsName = QStringLiteral("threads");
}

void AddThreadsOption(QCommandLineParser& parser) {
    parser.addOption({kThreadsName,
                      QStringLiteral("Serve on N threads (default: the cores there are, up to %1).")
                          .arg(CServicePool::kDefaultThreadsMax),
                      QStringLiteral("N")});
}

bool ReadThreadsOption(const QCommandLineParser& parser, const char* command, unsigned& threads) {
    threads = DefaultServiceThreads();
    if (!parser.isSet(kThreadsName)) {
        return true;
    }
    bool ok = false;
    const int asked = parser.value(kThreadsName).toInt(&ok);
    if (!ok || asked < 1 || asked > static_cast<int>(CServicePool::kMaxThreads)) {
        PrintError(QStringLiteral("vemo-cli %1: --threads takes a whole number from 1 to %2\n")
                       .arg(QLatin1String(command))
                       .arg(CServicePool::kMaxThreads));
        return false;
    }
    threads = static_cast<unsigned>(asked);
    return true;
}
