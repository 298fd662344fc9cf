#include "tests/e2e/discovery/lab_test.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <sstream>

#include "history/history_location.h"
#include "history/history_store.h"

void LabTest::SetUp() {
    const std::string reason = LabNetwork::UnavailableReason();
    if (!reason.empty()) {
        GTEST_SKIP() << "end-to-end lab test skipped: " << reason;
    }
}

bool LabTest::MakeLab(int links) {
    m_lab = std::make_unique<LabNetwork>(links);
    return m_lab->Up();
}

SimulatorRun& LabTest::StartSimulator(int device, const std::vector<std::string>& arguments) {
    m_simulators.push_back(std::make_unique<SimulatorRun>(*m_lab, device, arguments));
    SimulatorRun& simulator = *m_simulators.back();
    EXPECT_TRUE(simulator.WaitReady()) << "the simulator did not start:\n" << simulator.Output();
    return simulator;
}

bool LabTest::EnterPcNamespace() {
    m_inPc = std::make_unique<NamespaceScope>(m_lab->PcNamespace());
    EXPECT_TRUE(m_inPc->Entered()) << "could not enter " << m_lab->PcNamespace();
    return m_inPc->Entered();
}

PcSide* LabTest::StartPc() {
    if (!m_inPc || !m_inPc->Entered()) {
        return nullptr;
    }
    m_pc = std::make_unique<PcSide>();
    return m_pc.get();
}

PcSide* LabTest::EnterPc() {
    return EnterPcNamespace() ? StartPc() : nullptr;
}

// The program's sockets close inside the lab; the simulators end before their namespaces go.
void LabTest::TearDown() {
    m_pc.reset();
    m_inPc.reset();
    m_simulators.clear();
    m_lab.reset();
}

QJsonValue LogField(const std::string& line, const char* key) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(line))
        .object()
        .value(QLatin1String(key));
}

std::string LogText(const std::string& line, const char* key) {
    return LogField(line, key).toString().toStdString();
}

std::vector<HistoryEntry> UserHistory() {
    std::vector<HistoryEntry> entries;
    QString reason;
    EXPECT_TRUE(CHistoryStore(HistoryPath(), "", "", {}).Read({}, entries, reason))
        << reason.toStdString();
    return entries;
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}
