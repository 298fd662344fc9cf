// A link of the PC goes down in the middle of a scan and comes back before its last request.
// The socket keeps its group membership by interface index; Linux keeps that membership while
// the link is down and serves it again once the link is up.
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "protocol/device_socket.h"
#include "protocol/device_socket_list.h"
#include "tests/e2e/faults/fault_lab.h"
#include "tests/e2e/flood/event_pump.h"

namespace {

using std::chrono::milliseconds;

constexpr uint32_t kModulesPerLink = 8;
constexpr uint32_t kSeedOfLink[] = {0, 11, 12};

// Whether the kernel lists 224.0.0.252 among the groups joined on the interface (this thread's
// namespace).
bool GroupJoinedOn(const std::string& interface) {
    std::ifstream igmp("/proc/thread-self/net/igmp");
    bool inInterface = false;
    for (std::string line; std::getline(igmp, line);) {
        if (!line.empty() && line[0] != '\t' && line[0] != ' ') {
            std::istringstream fields(line);
            std::string index, name;
            fields >> index >> name;
            inInterface = name == interface;
        } else if (inInterface && line.find("FC0000E0") != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::set<DeviceListSink::Key> KeysOf(const std::vector<DeviceInfo_tag>& records) {
    std::set<DeviceListSink::Key> keys;
    for (const DeviceInfo_tag& record : records) {
        keys.insert({record.socket, record.mac});
    }
    return keys;
}

class LinkFlapTest : public FaultLab, public ::testing::WithParamInterface<const char*> {};

TEST_P(LinkFlapTest, ModulesShowAgainOnceTheLinkIsBackWithinTheSameScan) {
    MakeLab(2);
    for (int link : {1, 2}) {
        StartModules(link, kModulesPerLink, kSeedOfLink[link], {"--answer", GetParam()});
    }
    EnterPc();
    const std::vector<DeviceInfo_tag> flapping =
        ExpectedModules(1, kModulesPerLink, kSeedOfLink[1]);
    const std::vector<DeviceInfo_tag> steady = ExpectedModules(2, kModulesPerLink, kSeedOfLink[2]);
    ASSERT_NE(SocketOfLink(1), nullptr);
    const int handleBefore = SocketOfLink(1)->m_hSocket;

    std::vector<DeviceInfo_tag> all = flapping;
    all.insert(all.end(), steady.begin(), steady.end());
    std::sort(all.begin(), all.end(), [](const DeviceInfo_tag& a, const DeviceInfo_tag& b) {
        return std::pair{a.socket, a.mac} < std::pair{b.socket, b.mac};
    });
    const auto seenInPhase = [&](int phase, size_t count) {
        return PumpUntil([&] { return m_list.SeenInPhase(phase).size() >= count; },
                         milliseconds(5000));
    };

    // Requests go out at ticks 1, 5 and 9: the one at 5 finds link 1 down.
    bool downWorked = false;
    bool upWorked = false;
    Scan(milliseconds(100), [&](int tick) {
        if (tick == 2) {
            seenInPhase(0, all.size());
            downWorked = m_lab->SetLink(1, false);
            m_list.phase = 1;
        } else if (tick == 6) {
            seenInPhase(1, steady.size());
            upWorked = m_lab->SetLink(1, true);
            m_list.phase = 2;
            PumpFor(milliseconds(300));
        }
    });
    seenInPhase(2, all.size());
    ASSERT_TRUE(downWorked && upWorked);

    EXPECT_EQ(m_list.Records(), all) << "every module listed once, with its exact fields";
    EXPECT_EQ(m_list.rewrites, 0u);
    EXPECT_EQ(m_list.SeenInPhase(0), KeysOf(all)) << "before the flap";
    EXPECT_EQ(m_list.SeenInPhase(1), KeysOf(steady)) << "only link 2 answers while link 1 is down";
    EXPECT_EQ(m_list.SeenInPhase(2), KeysOf(all)) << "after link 1 came back";
    EXPECT_EQ(SocketOfLink(1)->m_hSocket, handleBefore) << "the socket was not kept";
    EXPECT_TRUE(GroupJoinedOn("lan1")) << "the membership on lan1 did not survive the flap";
}

INSTANTIATE_TEST_SUITE_P(AnswersTo, LinkFlapTest, ::testing::Values("sender", "group"));

}  // namespace
