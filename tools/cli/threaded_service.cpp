#include "tools/cli/threaded_service.h"

#include "state/shared_pointers.h"
#include "tools/cli/number_option.h"
#include "tools/cli/scan_options.h"
#include "tools/cli/service_session.h"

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

void CFetchProgressForwarder::OnFetchEvents(std::span<const FetchEvent> events) {
    for (const FetchEvent& event : events) {
        if (event.step != FetchStep::Header) {
            m_progress.OnDeviceProgress(event.ip, event.port, event.percent);
        }
    }
}

CThreadedServiceSession::CThreadedServiceSession(IFetchEventSink& events)
    : m_pool(g_pFirmwareImage, events) {}

bool CThreadedServiceSession::Start(const char* command, const ServicePortChoice& port,
                                    unsigned threads, FILE* portLine) {
    if (!m_pool.Start(port, threads)) {
        PrintServicePortUnavailable(command, port);
        return false;
    }
    PrintServiceStarted(Port(), portLine);
    return true;
}
