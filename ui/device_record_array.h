#pragma once

#include <cstddef>
#include <memory>

#include "protocol/codec/device_info.h"

// The stored device records in order of first discovery. Storage grows by an eighth of the
// count, at least 4 and at most 1024 records at a time, and new slots hold zero bytes.
class DeviceRecordArray {
public:
    int GetSize() const { return static_cast<int>(m_size); }
    size_t Capacity() const { return m_capacity; }
    DeviceInfo_tag& operator[](int index) { return m_records[index]; }
    const DeviceInfo_tag& operator[](int index) const { return m_records[index]; }

    int Add(const DeviceInfo_tag& record);  // answers the new record's index
    void RemoveAll();                       // also releases the storage

private:
    void Grow();

    std::unique_ptr<DeviceInfo_tag[]> m_records;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
