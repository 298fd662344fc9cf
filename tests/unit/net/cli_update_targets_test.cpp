#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "tools/cli/update_targets.h"

namespace {

DeviceInfo_tag Target(uint8_t last, const char* ip) {
    DeviceInfo_tag device;
    device.mac = {2, 0, 0, 0, 0, last};
    device.ip = inet_addr(ip);
    return device;
}

// A module that was not a target (it heard update-all but not the scan) finishing from an address
// of its own must not end the wait for a target that is still fetching: the command would stop
// the service under it.
TEST(UpdateTargets, AnUnnamedFinisherDoesNotStandForATargetSeenFetching) {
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
