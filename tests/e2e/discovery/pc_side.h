#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "protocol/codec/device_info.h"
#include "protocol/device_sink.h"
#include "protocol/device_table.h"

class CDeviceSocket;
class CDeviceSocketList;

// The program's real discovery path inside the PC namespace, with a sink in place of the window:
// the socket list over the interfaces the enumeration finds, the scan stepped by the test, and the
// records merged in the device table, as the main window merges them. Make it while the thread is
// in the PC namespace.
class PcSide : public IDeviceSink {
public:
    PcSide();
    ~PcSide() override;
    PcSide(const PcSide&) = delete;
    PcSide& operator=(const PcSide&) = delete;

    void AddDevice(const DeviceInfo_tag& device) override;

    CDeviceSocketList& Sockets() { return *m_sockets; }
    CDeviceSocket* Socket(size_t index) const;

    // One scan cycle: start, then ticks 1..ticks, each followed by pumping the event loop for
    // tickMs (the window's timer would wait a second), then stop. afterTick runs after each tick.
    void Scan(int ticks = 10, int tickMs = 60, const std::function<void(int)>& afterTick = {});
    // Runs the event loop until the condition holds or the time is up; the condition's value.
    bool PumpUntil(const std::function<bool()>& condition, int timeoutMs);
    void Pump(int ms);
    // Waits until count distinct devices have been seen.
    bool WaitForDevices(size_t count, int timeoutMs = 3000);

    // The latest record of each (socket, MAC), in the order first seen.
    std::vector<DeviceInfo_tag> Devices() const;
    // The latest record of the MAC as seen through the socket, if any.
    const DeviceInfo_tag* Find(const CDeviceSocket* socket,
                               const std::array<uint8_t, 6>& mac) const;
    size_t RecordsReceived() const { return m_received; }
    void Forget();

private:
    std::unique_ptr<CDeviceSocketList> m_sockets;
    CDeviceTable m_devices;
    size_t m_received = 0;
};
