#pragma once

#include <QJsonObject>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/codec/device_info.h"
#include "tests/e2e/flood/device_list_sink.h"
#include "tools/lab/lab_network.h"

class CDeviceSocket;
class CDeviceSocketList;

// A lab of the test's own with simulated modules on its device side and the program's real
// discovery path (socket list, scan steps, the records merged as the list merges them) on its PC
// side, entered by the test's thread. Skips the test when no lab can be made here.
class FaultLab : public ::testing::Test {
protected:
    void TearDown() override;

    // Call first, from the test: makes the lab (links device namespaces) or skips.
    void MakeLab(int links);
    SimulatorRun& StartModules(int link, uint32_t count, uint32_t seed,
                               const std::vector<std::string>& options = {});
    // Enters the PC namespace and opens the sockets on its interfaces.
    void EnterPc();

    // The socket of the PC's interface on the link (lanK), or null.
    CDeviceSocket* SocketOfLink(int link) const;
    // The modules a simulator run reports, as records tied to the socket that hears them.
    std::vector<DeviceInfo_tag> ExpectedModules(int link, uint32_t count, uint32_t seed) const;

    // One scan of ten ticks, ticks apart; afterTick(n) runs after tick n (1 to 10).
    void Scan(std::chrono::milliseconds tick = std::chrono::milliseconds(100),
              const std::function<void(int)>& afterTick = {});
    // Runs the event loop until the simulator has logged count lines of the event.
    bool PumpUntilLogged(SimulatorRun& modules, const std::string& event, size_t count,
                         std::chrono::milliseconds limit);

    std::unique_ptr<LabNetwork> m_lab;
    std::vector<std::unique_ptr<SimulatorRun>> m_modules;
    std::unique_ptr<NamespaceScope> m_pc;
    DeviceListSink m_list;  // the sockets' sink, so it outlives them
    std::unique_ptr<CDeviceSocketList> m_sockets;
};

// One line of the simulator's JSON log.
QJsonObject LogLine(const std::string& line);
std::string TextField(const QJsonObject& line, const char* key);
int64_t NumberField(const QJsonObject& line, const char* key);
