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
