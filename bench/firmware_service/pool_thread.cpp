#include "bench/firmware_service/pool_thread.h"

#include <QEventLoop>
#include <QMetaObject>

#include "bench/firmware_service/limit_server.h"
#include "firmware/service_pool.h"

namespace {

class CountingSink : public IFetchEventSink {
public:
    void OnFetchEvents(std::span<const FetchEvent> events) override { count += events.size(); }
    uint64_t count = 0;
};

}  // namespace

CPoolThread::CPoolThread(const FirmwareImage_tag& image, unsigned threads) : m_image(image) {
    std::promise<uint16_t> started;
    std::future<uint16_t> port = started.get_future();
    m_thread = std::thread(&CPoolThread::Run, this, threads, std::move(started));
    m_port = port.get();
}

CPoolThread::~CPoolThread() {
    Stop();
}

double CPoolThread::Stop() {
    if (m_thread.joinable()) {
        if (m_loop) {
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        m_thread.join();
    }
    return m_cpuSeconds;
}

void CPoolThread::Run(unsigned threads, std::promise<uint16_t> started) {
    CountingSink sink;
    QEventLoop loop;
    CServicePool pool(m_image, sink);
    const double cpuAtStart = ThreadCpuSeconds();
    if (!pool.Start({0, true, htonl(INADDR_LOOPBACK)}, threads)) {
        started.set_value(0);
        return;
    }
    m_loop = &loop;
    started.set_value(pool.BoundPort());
    loop.exec();
    double workers = 0;
    for (const CServicePool::ThreadLoad& load : pool.LoadByThread()) {
        workers += load.cpuSeconds;
    }
    pool.Stop();
    m_cpuSeconds = ThreadCpuSeconds() - cpuAtStart + workers;
    m_events = sink.count;
}
