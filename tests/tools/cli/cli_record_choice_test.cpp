#include <gtest/gtest.h>

#include "tests/protocol/device_socket_fixture.h"
#include "tools/cli/record_choice.h"

namespace {

// Records of modules 1 and 2 as two links hear them: module 1 on lan2 first, then on lan1;
// module 2 on lan2.
// The socket pointers only tell the links apart; nothing is sent.
struct TwoLinks {
    CDeviceSocket* lan1 = reinterpret_cast<CDeviceSocket*>(uintptr_t{0x10});
    CDeviceSocket* lan2 = reinterpret_cast<CDeviceSocket*>(uintptr_t{0x20});
    std::vector<DeviceInfo_tag> records;

    TwoLinks() {
        for (auto [number, socket] : {std::pair{uint16_t{1}, lan2}, std::pair{uint16_t{1}, lan1},
                                      std::pair{uint16_t{2}, lan2}}) {
            records.push_back(SampleDevice(number));
            records.back().socket = socket;
        }
    }
    std::string NameOf(const DeviceInfo_tag& record) const {
        return record.socket == lan1 ? "lan1" : "lan2";
    }
    RecordChoice Choose(uint16_t number, const char* wanted) const {
        return ChooseRecord(
            records, SampleDevice(number).mac,
            [this](const DeviceInfo_tag& record) { return NameOf(record); },
            QString::fromLatin1(wanted));
    }
};

TEST(RecordChoice, AModuleOnTwoLinksIsChosenOnlyByItsInterface) {
    using Outcome = RecordChoice::Outcome;
    const TwoLinks links;
    struct Case {
        uint16_t module;
        const char* wanted;
        Outcome outcome;
        const char* chosenOn;  // kChosen: the interface of the record
        std::vector<std::string> interfaces;
    };
    const Case cases[] = {
        {1, "", Outcome::kSeveralInterfaces, nullptr, {"lan1", "lan2"}},
        {1, "lan1", Outcome::kChosen, "lan1", {}},
        {1, "lan2", Outcome::kChosen, "lan2", {}},
        {2, "", Outcome::kChosen, "lan2", {}},
        {2, "lan1", Outcome::kNotFound, nullptr, {}},
        {3, "", Outcome::kNotFound, nullptr, {}},
    };
    for (const Case& c : cases) {
        const RecordChoice choice = links.Choose(c.module, c.wanted);
        const std::string what =
            "module " + std::to_string(c.module) + " wanted '" + c.wanted + "'";
        EXPECT_EQ(choice.outcome, c.outcome) << what;
        EXPECT_EQ(choice.interfaces, c.interfaces) << what;
        if (c.chosenOn == nullptr) {
            EXPECT_EQ(choice.record, nullptr) << what;
            continue;
        }
        ASSERT_NE(choice.record, nullptr) << what;
        EXPECT_EQ(choice.record->mac, SampleDevice(c.module).mac) << what;
        EXPECT_EQ(links.NameOf(*choice.record), c.chosenOn) << what;
    }
}

}  // namespace
