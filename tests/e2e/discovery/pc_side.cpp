#include "tests/e2e/discovery/pc_side.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"

PcSide::PcSide() : m_sockets(std::make_unique<CDeviceSocketList>(*this)) {
    m_sockets->CreateSockets();
}

PcSide::~PcSide() = default;

void PcSide::AddDevice(const DeviceInfo_tag& device) {
    ++m_received;
    m_devices.AddOrUpdate(device);
}

CDeviceSocket* PcSide::Socket(size_t index) const {
    return index < m_sockets->m_sockets.size() ? m_sockets->m_sockets[index] : nullptr;
}

void PcSide::Pump(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool PcSide::PumpUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= timeoutMs) {
            return condition();
        }
        Pump(10);
    }
    return true;
}

void PcSide::Scan(int ticks, int tickMs, const std::function<void(int)>& afterTick) {
    m_sockets->ScanStart();
    for (int tick = 1; tick <= ticks; ++tick) {
        m_sockets->ScanStep();
        if (afterTick) {
            afterTick(tick);
        }
        Pump(tickMs);
    }
    m_sockets->ScanStop();
}

bool PcSide::WaitForDevices(size_t count, int timeoutMs) {
    return PumpUntil([&] { return m_devices.Count() >= count; }, timeoutMs);
}

std::vector<DeviceInfo_tag> PcSide::Devices() const {
    return m_devices.Records();
}

const DeviceInfo_tag* PcSide::Find(const CDeviceSocket* socket,
                                   const std::array<uint8_t, 6>& mac) const {
    return m_devices.Find(socket, mac);
}

void PcSide::Forget() {
    m_devices.RemoveAll();
    m_received = 0;
}
