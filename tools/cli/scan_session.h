#pragma once

#include <QEventLoop>
#include <QString>
#include <functional>
#include <vector>

#include "protocol/device_sink.h"
#include "protocol/device_socket_list.h"
#include "protocol/device_table.h"
#include "protocol/network_info.h"
#include "tools/cli/scan_options.h"

// The window's discovery without the window: one device socket per interface, the same scan
// step on a one-second tick, and every reply merged by (socket, MAC) into a device table.
class CScanSession : public IDeviceSink {
public:
    CScanSession() = default;
    CScanSession(const CScanSession&) = delete;
    CScanSession& operator=(const CScanSession&) = delete;

    // Enumerates the interfaces (only the one named, when a name is given) and opens a socket on
    // each. False when a name was given and no enumerated interface has it.
    bool Open(const QString& onlyInterface);
    // One scan cycle of `ticks` one-second ticks: requests at ticks 1, 5, 9, ...; it ends one
    // tick after the last, so the last request's answers have a second to arrive.
    void RunCycle(int ticks) { ScanUntil(ticks, {}); }
    // Scans as a cycle does, requests every fourth tick, for at most `ticks` ticks; ends at once
    // when `settled` answers true for a record that is new or changed.
    void ScanUntil(int ticks, std::function<bool(const DeviceInfo_tag&)> settled);
    // Refresh: the next cycle starts from an empty table.
    void ForgetDevices() { m_devices.RemoveAll(); }

    void AddDevice(const DeviceInfo_tag& device) override;
    // Called with each (socket, MAC) the first time it answers, as it is stored.
    void OnNewDevice(std::function<void(const DeviceInfo_tag&)> handler) {
        m_onNewDevice = std::move(handler);
    }

    // Called with every answer (new, changed or the same as before): the record's index in the
    // table and the record as stored.
    void OnAnswer(std::function<void(size_t, const DeviceInfo_tag&)> handler) {
        m_onAnswer = std::move(handler);
    }

    const CDeviceTable& Devices() const { return m_devices; }
    // The interface a record's socket belongs to; null for a socket not of this session.
    const NetworkInfo_tag* InterfaceOf(const CDeviceSocket* socket) const;
    size_t InterfaceCount() const { return m_interfaces.size(); }
    // The sockets the scan went out through; commands to the modules go out through them too.
    CDeviceSocketList& Sockets() { return m_sockets; }
    // How many of the interfaces got a socket that opened.
    size_t OpenSockets() const;

private:
    std::vector<NetworkInfo_tag> m_interfaces;  // socket i belongs to interface i
    CDeviceSocketList m_sockets{*this};         // their records come to AddDevice
    CDeviceTable m_devices;
    std::function<void(const DeviceInfo_tag&)> m_onNewDevice;
    std::function<void(size_t, const DeviceInfo_tag&)> m_onAnswer;
    std::function<bool(const DeviceInfo_tag&)> m_settled;  // while ScanUntil runs
    QEventLoop* m_loop = nullptr;                          // while a cycle runs
};

// The first scan of a command: opens the session on the interfaces the options name and runs one
// cycle. False, with the message of `command` on standard error and nothing sent, when the named
// interface is not there (exitStatus kExitInvalidInput), there is no interface at all
// (kExitNothingFound) or no socket opened (kExitNoPort).
bool OpenAndScan(CScanSession& session, const ScanOptions& options, const char* command,
                 int& exitStatus);
// The same without the cycle.
bool OpenForScan(CScanSession& session, const QString& onlyInterface, const char* command,
                 int& exitStatus);
bool OpenAndScan(CScanSession& session, const ScanOptions& options, const char* command);
