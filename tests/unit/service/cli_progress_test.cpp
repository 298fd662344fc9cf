/*
 * Tests what the update command shows and when it may stop waiting. CProgressBoard takes progress
 * reports and writes them to a FILE, which BoardOutput backs with memory so that a test can read
 * the text written between two steps. CUpdateTargets takes similar reports and decides whether the
 * scanned devices are done, matching a report to a target by address and counting finishers from
 * other addresses separately. In both, a requester is an address with a port, and 100 means
 * complete.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/cli/progress_board.h"
#include "tools/cli/update_targets.h"

namespace {

// A board writing into memory.
class BoardOutput {
public:
    BoardOutput() : m_file(open_memstream(&m_data, &m_size)) {}
    // Closing comes first because fclose still flushes into the buffer; the buffer of
    // open_memstream belongs to the caller and is freed after that.
    ~BoardOutput() {
        std::fclose(m_file);
        std::free(m_data);
    }
    FILE* file() const { return m_file; }
    // What was written since the last call.
    std::string Take() {
        // open_memstream brings m_data and m_size up to date only on a flush or close, and the
        // buffer may have moved since the last call.
        std::fflush(m_file);
        std::string text(m_data + m_taken, m_size - m_taken);
        m_taken = m_size;
        return text;
    }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_taken = 0;
    // Declared last so that it is initialised last: open_memstream is given the addresses of
    // m_data and m_size, and their own initialisers must have run before it.
    FILE* m_file;
};

const uint32_t kDevice = inet_addr("10.0.0.7");

// The plain board holds percentages back until Refresh, but writes a completion straight away and
// only once. The 40 reports from 0 to 39 therefore give a single line with the latest value.
TEST(PlainProgressBoard, ShowsEachDeviceAtMostOncePerRefreshAndItsCompletionAtOnce) {
    BoardOutput out;
    CProgressBoard board(out.file(), false);
    for (uint32_t percent = 0; percent < 40; ++percent) {
        board.OnDeviceProgress(kDevice, 4000, percent);
    }
    EXPECT_EQ(out.Take(), "") << "nothing per datagram";
    board.Refresh();
    EXPECT_EQ(out.Take(), "10.0.0.7:4000 39%\n");
    board.Refresh();
    EXPECT_EQ(out.Take(), "") << "nothing new, nothing shown";

    // The 99 is still waiting for a refresh when 100 arrives, and it is dropped: only the
    // completion line appears.
    board.OnDeviceProgress(kDevice, 4000, 99);
    board.OnDeviceProgress(kDevice, 4000, 100);
    EXPECT_EQ(out.Take(), "10.0.0.7:4000 complete\n");
    board.OnDeviceProgress(kDevice, 4000, 100);  // asking past the end again
    board.Refresh();
    EXPECT_EQ(out.Take(), "");
}

TEST(PlainProgressBoard, KeepsRequestersOnOneAddressApart) {
    BoardOutput out;
    CProgressBoard board(out.file(), false);
    board.OnDeviceProgress(kDevice, 4000, 10);
    board.OnDeviceProgress(kDevice, 4001, 20);
    board.Refresh();
    EXPECT_EQ(out.Take(), "10.0.0.7:4000 10%\n10.0.0.7:4001 20%\n");
    EXPECT_EQ(board.Entries().size(), 2u);
}

// The terminal board writes nothing outside Refresh, not even a completion, because a line written
// in between would upset the cursor movement of the next redraw.
TEST(TerminalProgressBoard, RedrawsEveryDeviceLineInPlaceWhenSomethingChanged) {
    BoardOutput out;
    CProgressBoard board(out.file(), true,
                         [](uint32_t, uint16_t port) { return "dev" + std::to_string(port); });
    board.OnDeviceProgress(kDevice, 1, 50);
    board.OnDeviceProgress(kDevice, 2, 100);
    EXPECT_EQ(out.Take(), "") << "completion waits for the redraw";
    board.Refresh();
    const std::string first = out.Take();
    // This escape sequence moves the cursor to the start of the line two rows up, one row for each
    // of the two devices.
    EXPECT_EQ(first.find("\x1b[2F"), std::string::npos) << "nothing to move back over yet";
    EXPECT_NE(first.find("dev1"), std::string::npos);
    EXPECT_NE(first.find(" 50%"), std::string::npos);
    EXPECT_NE(first.find("100% complete"), std::string::npos);

    board.Refresh();
    EXPECT_EQ(out.Take(), "") << "unchanged: no redraw";
    board.OnDeviceProgress(kDevice, 1, 75);
    board.Refresh();
    const std::string second = out.Take();
    // rfind with position 0 can match only at the start, so this checks that the redraw begins
    // with the cursor movement.
    EXPECT_EQ(second.rfind("\x1b[2F", 0), 0u) << "back over both lines first";
    EXPECT_NE(second.find(" 75%"), std::string::npos);
}

DeviceInfo_tag Target(uint8_t last, const char* ip) {
    DeviceInfo_tag device;
    device.mac = {2, 0, 0, 0, 0, last};
    device.ip = inet_addr(ip);
    return device;
}

TEST(UpdateTargets, ARequesterFinishesTheTargetOfItsAddress) {
    CUpdateTargets targets({Target(1, "10.0.0.1"), Target(2, "10.0.0.2")});
    targets.OnProgress(inet_addr("10.0.0.1"), 5000, 99);
    EXPECT_EQ(targets.Unfinished().size(), 2u) << "99 is not the end";
    targets.OnProgress(inet_addr("10.0.0.1"), 5000, 100);
    // A new port on a known address still belongs to the same target, so it neither finishes the
    // second target nor counts as an unnamed finisher.
    targets.OnProgress(inet_addr("10.0.0.1"), 5001, 100);  // the same module, asking again
    EXPECT_FALSE(targets.AllFinished());
    EXPECT_EQ(targets.Unfinished(), std::vector<std::string>{"02:00:00:00:00:02 (10.0.0.2)"});
    targets.OnProgress(inet_addr("10.0.0.2"), 5000, 100);
    EXPECT_TRUE(targets.AllFinished());
    EXPECT_EQ(targets.UnnamedFinishers(), 0u);
}

TEST(UpdateTargets, RequestersFromUnreportedAddressesCountOnceEach) {
    CUpdateTargets targets({Target(1, "10.0.0.1"), Target(2, "10.0.0.2"), Target(3, "10.0.0.3")});
    const uint32_t elsewhere = inet_addr("10.77.1.2");
    targets.OnProgress(elsewhere, 6000, 100);
    targets.OnProgress(elsewhere, 6000, 100);  // one module asking past the end twice
    targets.OnProgress(elsewhere, 6001, 100);
    EXPECT_EQ(targets.UnnamedFinishers(), 2u);
    EXPECT_FALSE(targets.AllFinished());
    targets.OnProgress(inet_addr("10.0.0.3"), 6000, 100);
    EXPECT_TRUE(targets.AllFinished());
}

TEST(UpdateTargets, AModuleSeenOnTwoInterfacesIsOneTarget) {
    DeviceInfo_tag onSecondInterface = Target(1, "10.0.0.1");
    // The pointer only marks this record as different from the first one; it is compared and must
    // not be dereferenced.
    onSecondInterface.socket = reinterpret_cast<CDeviceSocket*>(0x10);
    const auto unique =
        OnePerMac({Target(1, "10.0.0.1"), Target(2, "10.0.0.2"), onSecondInterface});
    ASSERT_EQ(unique.size(), 2u);
    EXPECT_EQ(unique[0].socket, nullptr) << "the first record is kept";
}

// A module that was not a target (it heard update-all but not the scan) finishing from an address
// of its own must not end the wait for a target that is still fetching: the command would stop
// the service under it.
TEST(UpdateTargets, AnUnnamedFinisherDoesNotStandForATargetSeenFetching) {
    // Two finishers for two targets would be enough by count alone, but the report of 40 ties the
    // first target to its own address, so only its own 100 can finish it.
    CUpdateTargets targets({Target(1, "10.0.0.1"), Target(2, "10.0.0.2")});
    targets.OnProgress(inet_addr("10.0.0.1"), 5000, 40);
    targets.OnProgress(inet_addr("10.0.0.2"), 5000, 100);
    targets.OnProgress(inet_addr("10.0.0.9"), 5000, 100);
    EXPECT_FALSE(targets.AllFinished());
    EXPECT_EQ(targets.Unfinished(), std::vector<std::string>{"02:00:00:00:00:01 (10.0.0.1)"});
    targets.OnProgress(inet_addr("10.0.0.1"), 5000, 100);
    EXPECT_TRUE(targets.AllFinished());
}

}  // namespace
