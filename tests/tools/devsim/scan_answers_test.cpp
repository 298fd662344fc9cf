#include "tools/devsim/scan_answers.h"

#include <gtest/gtest.h>

#include <set>

#include "protocol/codec/reply_decoder.h"
#include "tools/devsim/module_identity.h"

namespace {

constexpr size_t kPcReceiveBuffer = 1024;

uint32_t Counter() {
    static uint32_t next = 1;
    return next++ * 2654435761u;
}

// What the PC would make of the datagram: its receive fails past 1024 bytes.
std::optional<DeviceInfo_tag> AsThePcReadsIt(Datagram datagram) {
    if (datagram.size() > kPcReceiveBuffer) {
        return std::nullopt;
    }
    return DecodeReply(datagram.data(), datagram.size());
}

TEST(ScanAnswers, AHealthyModuleSendsOneReplyWithItsWholeRecord) {
    const DeviceInfo_tag module = MakeModule(5, 9);
    const auto answers = ScanAnswers(module, {}, Counter);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(AsThePcReadsIt(answers[0]), module);
}

TEST(ScanAnswers, FaultsThatMakeTheReplyUnreadable) {
    const DeviceInfo_tag module = MakeModule(1, 9);
    std::vector<FaultSet> faults(5);
    faults[0].badChecksum = true;
    faults[1].missingElement = MissingElement::kMac;
    faults[2].missingElement = MissingElement::kAddressing;
    faults[3].missingElement = MissingElement::kName;
    faults[4].oversize = true;
    for (const FaultSet& fault : faults) {
        const auto answers = ScanAnswers(module, fault, Counter);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_FALSE(AsThePcReadsIt(answers[0]));
    }
    FaultSet oversize;
    oversize.oversize = true;
    Datagram whole = ScanAnswers(module, oversize, Counter)[0];
    EXPECT_GT(whole.size(), kPcReceiveBuffer);
    EXPECT_EQ(DecodeReply(whole.data(), whole.size()), module)
        << "a correct frame: only the receive buffer's limit keeps it out";
}

TEST(ScanAnswers, NeverAnswerSendsNothing) {
    FaultSet faults;
    faults.neverAnswer = true;
    EXPECT_TRUE(ScanAnswers(MakeModule(0, 1), faults, Counter).empty());
}

TEST(ScanAnswers, AnswerTwiceDifferentSendsTwoRecordsThatDifferOnlyInExtInfo) {
    const DeviceInfo_tag module = MakeModule(2, 3);
    FaultSet faults;
    faults.answerTwiceDifferent = true;
    const auto answers = ScanAnswers(module, faults, Counter);
    ASSERT_EQ(answers.size(), 2u);
    const auto first = AsThePcReadsIt(answers[0]);
    auto second = AsThePcReadsIt(answers[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, module);
    EXPECT_NE(second->extInfo, module.extInfo);
    second->extInfo = module.extInfo;
    EXPECT_EQ(*second, module);
}

TEST(NoiseDatagrams, NoneBecomesADeviceAndEveryKindIsThere) {
    const auto noise = NoiseDatagrams(64, Counter);
    ASSERT_EQ(noise.size(), 64u);
    std::set<size_t> sizes;
    for (const Datagram& junk : noise) {
        sizes.insert(junk.size());
        EXPECT_FALSE(AsThePcReadsIt(junk)) << "a noise datagram of " << junk.size() << " bytes";
    }
    EXPECT_TRUE(sizes.count(0) && sizes.count(6) && sizes.count(7) && sizes.count(12));
    EXPECT_GT(*sizes.rbegin(), kPcReceiveBuffer);
}

}  // namespace
