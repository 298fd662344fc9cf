#include "platform/net/datagram_queue.h"

void CDatagramQueue::Append(const Datagram_tag& datagram) {
    if (datagram.length < 0) {
        return;
    }
    const size_t length = static_cast<size_t>(datagram.length);
    Entry entry{m_bytes.size(), length, datagram.from, datagram.arrivalIfIndex};
    m_bytes.insert(m_bytes.end(), datagram.data, datagram.data + length);
    m_entries.push_back(entry);
}

void CDatagramQueue::Clear() {
    // A flood can grow the queue to tens of megabytes; once it has been worked off, that memory
    // goes back rather than staying with the socket for its whole life.
    constexpr size_t kKeptBytes = size_t{1} << 20;
    if (m_bytes.capacity() > kKeptBytes) {
        std::vector<uint8_t>().swap(m_bytes);
        std::vector<Entry>().swap(m_entries);
        return;
    }
    m_bytes.clear();
    m_entries.clear();
}

size_t CDatagramQueue::DrainFrom(int socket, CDatagramBatch& batch, size_t limit) {
    size_t read = 0;
    while (read < limit) {
        const int count = batch.Receive(socket);
        if (count <= 0) {
            break;
        }
        for (int i = 0; i < count; ++i) {
            Append(batch[static_cast<size_t>(i)]);
        }
        read += static_cast<size_t>(count);
        if (static_cast<size_t>(count) < batch.SlotCount()) {
            break;  // the queue ran dry within this batch
        }
    }
    return read;
}
