#include "bench/burst/counting_sink.h"

#include "bench/burst/replayer.h"

void CCountingSink::AddDevice(const DeviceInfo_tag& device) {
    const size_t before = m_devices.Count();
    m_devices.AddOrUpdate(device);
    if (m_devices.Count() > before) {
        m_lastNewRowNs = SteadyNowNs();
    }
}
