#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class CDatagramBatch;
class CDatagramQueue;
class QElapsedTimer;
class QTimer;

// How a socket that must survive a burst of replies reads. At each notification what is waiting
// is copied out of the kernel for up to half a screen frame (at most kMaxPendingDatagrams read
// but not yet handed on; the rest waits in the kernel's buffer for the next notification), then
// handed on in arrival order in slices of about one screen frame, the drain's time counted in the
// first, the next slice on a zero timer, so that the event loop keeps drawing during a big burst.
class CBurstReceiver {
public:
    static constexpr size_t kMaxPendingDatagrams = 65536;
    static constexpr size_t kMaxDatagramSize = 1024;  // a longer one is consumed and dropped

    // Gets each whole datagram: its bytes, writable so that a frame can be unscrambled in place,
    // and the interface it arrived on (0 when unknown).
    using Handler = std::function<void(std::span<uint8_t> bytes, uint32_t arrivalIfIndex)>;

    explicit CBurstReceiver(Handler handler);
    ~CBurstReceiver();
    CBurstReceiver(const CBurstReceiver&) = delete;
    CBurstReceiver& operator=(const CBurstReceiver&) = delete;

    // Gives the socket room for a big plant's burst and the arrival interface on every
    // datagram. Answers the receive buffer the kernel granted, -1 when the socket is unusable.
    static int PrepareSocket(int socket);

    // The socket is readable: drains it, then hands on a slice unless one is already due.
    void OnReadable(int socket);
    // Datagrams read but not yet handed on.
    size_t UnhandledCount() const;
    // Datagrams dropped for being longer than kMaxDatagramSize since the last call.
    size_t TakeOverLongCount();

private:
    void EnsureQueue();
    void Drain(int socket, const QElapsedTimer& slice);
    void HandleSlice(const QElapsedTimer& slice);

    Handler m_handler;
    std::unique_ptr<CDatagramBatch> m_batch;  // made at the first notification
    std::unique_ptr<CDatagramQueue> m_drained;
    size_t m_nextToHandle = 0;              // in m_drained
    std::unique_ptr<QTimer> m_handleLater;  // the next slice of a big burst
    size_t m_overLong = 0;
};
