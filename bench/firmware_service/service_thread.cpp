#include "bench/firmware_service/service_thread.h"

#include <QEventLoop>
#include <QMetaObject>
#include <array>
#include <cstring>

#include "bench/firmware_service/limit_server.h"
#include "firmware/service_status_sink.h"
#include "firmware/update_job.h"

namespace {

// Keeps the latest line, as the main window's pane does between two repaints.
class LatestLineSink : public IServiceStatusSink {
public:
    void ShowServiceStatus(std::string_view utf8Line) override {
        m_length = std::min(utf8Line.size(), m_line.size());
        std::memcpy(m_line.data(), utf8Line.data(), m_length);
    }

private:
    std::array<char, 128> m_line{};
    size_t m_length = 0;
};

}  // namespace

CServiceThread::CServiceThread(const FirmwareImage_tag& image) : m_image(image) {
    std::promise<uint16_t> started;
    std::future<uint16_t> port = started.get_future();
    m_thread = std::thread(&CServiceThread::Run, this, std::move(started));
    m_port = port.get();
}

CServiceThread::~CServiceThread() {
    Stop();
}

double CServiceThread::Stop() {
    if (m_thread.joinable()) {
        if (m_loop) {
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        m_thread.join();
    }
    return m_cpuSeconds;
}

void CServiceThread::Run(std::promise<uint16_t> started) {
    LatestLineSink sink;
    CUpdateJob job(&sink);
    QEventLoop loop;
    const double cpuAtStart = ThreadCpuSeconds();
    if (!job.ServeOnEventLoop(m_image, 0)) {
        started.set_value(0);
        return;
    }
    m_loop = &loop;
    started.set_value(job.ServicePort());
    loop.exec();
    job.Finish(UpdateResult::Interrupted);
    m_cpuSeconds = ThreadCpuSeconds() - cpuAtStart;
}
