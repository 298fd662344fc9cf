#include "platform/net/burst_receiver.h"

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

#include "platform/net/datagram_batch.h"
#include "platform/net/datagram_queue.h"
#include "platform/net/net_logging.h"
#include "platform/net/receive_options.h"

namespace {

constexpr size_t kBatchSlots = 256;
constexpr qint64 kSliceNs = 16'000'000;  // about one frame of the screen
// Reading a burst costs about a microsecond a datagram in the kernel: the socket's buffer holds
// the rest while the loop draws, and the next notification reads on.
constexpr qint64 kDrainNs = 8'000'000;
constexpr int kBurstReceiveBuffer = 32 * 1024 * 1024;  // room for every module of a big plant

}  // namespace

CBurstReceiver::CBurstReceiver(Handler handler) : m_handler(std::move(handler)) {}

CBurstReceiver::~CBurstReceiver() = default;

int CBurstReceiver::PrepareSocket(int socket) {
    const int granted = RequestReceiveBuffer(socket, kBurstReceiveBuffer);
    if (granted >= 0 && granted < kBurstReceiveBuffer) {
        // Raised past net.core.rmem_max only with CAP_NET_ADMIN.
        qCInfo(lcNet) << "receive buffer of" << granted << "bytes, not the" << kBurstReceiveBuffer
                      << "asked for: the replies of a big plant may overflow it";
    }
    if (!EnableArrivalInterface(socket)) {
        qCInfo(lcNet) << "datagrams will not name their arrival interface (IP_PKTINFO refused)";
    }
    return granted;
}

void CBurstReceiver::EnsureQueue() {
    if (m_batch) {
        return;
    }
    m_batch = std::make_unique<CDatagramBatch>(kBatchSlots, kMaxDatagramSize);
    m_drained = std::make_unique<CDatagramQueue>();
    m_handleLater = std::make_unique<QTimer>();
    m_handleLater->setSingleShot(true);
    m_handleLater->setInterval(0);
    QObject::connect(m_handleLater.get(), &QTimer::timeout, [this] {
        QElapsedTimer slice;
        slice.start();
        HandleSlice(slice);
    });
}

void CBurstReceiver::OnReadable(int socket) {
    EnsureQueue();
    QElapsedTimer slice;
    slice.start();
    Drain(socket, slice);
    if (!m_handleLater->isActive()) {
        HandleSlice(slice);
    }
}

// A batch at a time, for part of a slice at most.
void CBurstReceiver::Drain(int socket, const QElapsedTimer& slice) {
    while (slice.nsecsElapsed() < kDrainNs) {
        const size_t pending = m_drained->Count() - m_nextToHandle;
        if (pending >= kMaxPendingDatagrams) {
            return;
        }
        const size_t wanted = std::min(kBatchSlots, kMaxPendingDatagrams - pending);
        const size_t before = m_drained->Count();
        const size_t read = m_drained->DrainFrom(socket, *m_batch, wanted);
        m_overLong += read - (m_drained->Count() - before);
        if (read < wanted) {
            return;  // nothing more waits
        }
    }
}

size_t CBurstReceiver::UnhandledCount() const {
    return m_drained ? m_drained->Count() - m_nextToHandle : 0;
}

size_t CBurstReceiver::TakeOverLongCount() {
    return std::exchange(m_overLong, 0);
}

void CBurstReceiver::HandleSlice(const QElapsedTimer& slice) {
    while (m_nextToHandle < m_drained->Count()) {
        if (slice.nsecsElapsed() >= kSliceNs) {
            m_handleLater->start();
            return;
        }
        const size_t i = m_nextToHandle++;
        m_handler(m_drained->Bytes(i), m_drained->EntryAt(i).arrivalIfIndex);
    }
    m_drained->Clear();
    m_nextToHandle = 0;
}
