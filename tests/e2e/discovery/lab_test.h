#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QJsonValue>

#include "history/history_entry.h"
#include "tests/e2e/discovery/pc_side.h"
#include "tools/lab/lab_network.h"

// A test with a lab of its own: skipped, with the reason, where labs cannot be made. Simulators
// run in the device namespaces; the test thread enters the PC namespace for the program's side.
class LabTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    bool MakeLab(int links);
    SimulatorRun& StartSimulator(int device, const std::vector<std::string>& arguments);
    // Enters the PC namespace; then creates the socket list there. Null when the namespace could
    // not be entered: the program's sockets are never made in the host's own namespace.
    bool EnterPcNamespace();
    PcSide* StartPc();
    PcSide* EnterPc();

    std::unique_ptr<LabNetwork> m_lab;
    std::vector<std::unique_ptr<SimulatorRun>> m_simulators;
    std::unique_ptr<NamespaceScope> m_inPc;
    std::unique_ptr<PcSide> m_pc;
};

// A field of one JSON line of a simulator's log; undefined when the line or the field is not there.
QJsonValue LogField(const std::string& line, const char* key);
std::string LogText(const std::string& line, const char* key);

// A program's output cut into its lines, without their line ends.
std::vector<std::string> LinesOf(const std::string& text);

// What the program wrote to the user's history in this test's home; a history that cannot be
// read fails the test.
std::vector<HistoryEntry> UserHistory();
