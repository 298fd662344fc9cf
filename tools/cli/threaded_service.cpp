#include "tools/cli/threaded_service.h"

#include "tools/cli/number_option.h"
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
    int asked = static_cast<int>(DefaultServiceThreads());
    if (!ReadWholeNumberOption(parser, command, "threads", CServicePool::kMaxThreads, asked)) {
        return false;
    }
    threads = static_cast<unsigned>(asked);
    return true;
}
