#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/net/datagram_batch.h"

// Everything a socket had waiting, copied out of the kernel in one go so that a burst is off the
// receive queue before the slower work on each datagram begins. Only whole datagrams are kept:
// truncated ones are consumed and dropped. Cleared and reused, so it allocates only while it
// grows; storage past a megabyte is given back when it is cleared.
class CDatagramQueue {
public:
    struct Entry {
        size_t offset = 0;
        size_t length = 0;
        sockaddr_in from{};
        uint32_t arrivalIfIndex = 0;
    };

    // Appends what the socket has waiting, read through the batch, until nothing is waiting or
    // `limit` datagrams were read (whole or not). Answers the number of datagrams read.
    size_t DrainFrom(int socket, CDatagramBatch& batch, size_t limit);
    void Clear();  // keeps up to a megabyte of storage

    size_t Count() const { return m_entries.size(); }
    size_t StorageBytes() const { return m_bytes.capacity(); }
    const Entry& EntryAt(size_t i) const { return m_entries[i]; }
    // The entry's bytes, writable so that a frame can be unscrambled in place.
    std::span<uint8_t> Bytes(size_t i) {
        return {m_bytes.data() + m_entries[i].offset, m_entries[i].length};
    }

private:
    void Append(const Datagram_tag& datagram);

    std::vector<uint8_t> m_bytes;
    std::vector<Entry> m_entries;
};
