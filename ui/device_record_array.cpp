/*
 * Keeps the records in one block that is replaced when full, so a reference from operator[] goes
 * stale after a growing Add or RemoveAll.
 */
#include "ui/device_record_array.h"

#include <algorithm>

int DeviceRecordArray::Add(const DeviceInfo_tag& record) {
    if (m_size == m_capacity) {
        Grow();
    }
    m_records[m_size] = record;
    return static_cast<int>(m_size++);
}

void DeviceRecordArray::RemoveAll() {
    m_records.reset();
    m_size = 0;
    m_capacity = 0;
}

void DeviceRecordArray::Grow() {
    // 80 records give a step of 10, fewer than 40 give 4.
    const size_t step = std::clamp<size_t>(m_size / 8, 4, 1024);
    // Value-initialised: every byte of a new slot is zero.
    auto grown = std::make_unique<DeviceInfo_tag[]>(m_capacity + step);
    std::copy(m_records.get(), m_records.get() + m_size, grown.get());
    m_records = std::move(grown);
    m_capacity += step;
}
