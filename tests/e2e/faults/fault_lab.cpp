#include "tests/e2e/faults/fault_lab.h"

#include <net/if.h>

#include <QJsonDocument>

#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "tests/e2e/flood/event_pump.h"
#include "tools/devsim/module_identity.h"

void FaultLab::TearDown() {
    m_sockets.reset();  // closed inside the PC namespace, where they were made
    m_pc.reset();
    m_modules.clear();
    m_lab.reset();
}

void FaultLab::MakeLab(int links) {
    const std::string unavailable = LabNetwork::UnavailableReason();
    if (!unavailable.empty()) {
        GTEST_SKIP() << unavailable;
    }
    m_lab = std::make_unique<LabNetwork>(links);
    ASSERT_TRUE(m_lab->Up()) << "the lab did not come up";
}

SimulatorRun& FaultLab::StartModules(int link, uint32_t count, uint32_t seed,
                                     const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {
        "--count", std::to_string(count), "--seed", std::to_string(seed), "--seconds", "120"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    SimulatorRun& modules =
        *m_modules.emplace_back(std::make_unique<SimulatorRun>(*m_lab, link, arguments));
    EXPECT_TRUE(modules.WaitReady()) << modules.Output();
    return modules;
}

void FaultLab::EnterPc() {
    m_pc = std::make_unique<NamespaceScope>(m_lab->PcNamespace());
    ASSERT_TRUE(m_pc->Entered());
    m_sockets = std::make_unique<CDeviceSocketList>(m_list);
    m_sockets->CreateSockets();
    ASSERT_EQ(static_cast<int>(m_sockets->m_sockets.size()), m_lab->Links());
}

CDeviceSocket* FaultLab::SocketOfLink(int link) const {
    const unsigned index = if_nametoindex(("lan" + std::to_string(link)).c_str());
    for (CDeviceSocket* socket : m_sockets->m_sockets) {
        if (index != 0 && socket->m_dwInterfaceIndex == index) {
            return socket;
        }
    }
    return nullptr;
}

std::vector<DeviceInfo_tag> FaultLab::ExpectedModules(int link, uint32_t count,
                                                      uint32_t seed) const {
    std::vector<DeviceInfo_tag> modules;
    for (uint32_t i = 0; i < count; ++i) {
        modules.push_back(MakeModule(i, seed));
        modules.back().socket = SocketOfLink(link);
    }
    return modules;
}

void FaultLab::Scan(std::chrono::milliseconds tick, const std::function<void(int)>& afterTick) {
    m_sockets->ScanStart();
    for (int n = 1; n <= 10; ++n) {
        m_sockets->ScanStep();
        PumpFor(tick);
        if (afterTick) {
            afterTick(n);
        }
    }
    m_sockets->ScanStop();
}

bool FaultLab::PumpUntilLogged(SimulatorRun& modules, const std::string& event, size_t count,
                               std::chrono::milliseconds limit) {
    return PumpUntil([&] { return modules.Lines(event).size() >= count; }, limit);
}

QJsonObject LogLine(const std::string& line) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

std::string TextField(const QJsonObject& line, const char* key) {
    return line.value(QLatin1String(key)).toString().toStdString();
}

int64_t NumberField(const QJsonObject& line, const char* key) {
    return line.value(QLatin1String(key)).toInteger();
}
