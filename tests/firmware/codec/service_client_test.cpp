#include "firmware/codec/service_client.h"

#include <gtest/gtest.h>

#include "firmware/codec/service_datagram.h"
#include "tests/firmware/codec/service_request_cases.h"
#include "tools/testkit/image_builder.h"

namespace {

std::vector<uint8_t> Bytes(std::span<const uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ServiceClient, RequestsAreFramedLikeTheServiceExpects) {
    EXPECT_EQ(Bytes(EncodeHeaderRequest()), MakeDatagram(4, {}));
    EXPECT_EQ(Bytes(EncodePieceRequest(0)), PieceRequest(0));
    EXPECT_EQ(Bytes(EncodePieceRequest(0x01020304)), PieceRequest(0x01020304));
    EXPECT_EQ(EncodePieceRequest(0x01020304)[7], 0x04);  // little-endian offset
}

// The device's whole fetch, through the service's answer and back through the device's check.
TEST(ServiceClient, FetchesHeaderAndEveryPieceBackUnchanged) {
    const std::vector<uint8_t> firmware = testkit::SampleFirmware(1300);
    FirmwareImage_tag image;
    std::string info;
    ASSERT_TRUE(LoadFirmwareImageFromBytes(testkit::ValidImage({.firmware = firmware}).Build(),
                                           image, info));
    ServiceReplyBuffer reply{};

    const auto headerRequest = EncodeHeaderRequest();
    const ServiceAnswer headerAnswer =
        AnswerServiceRequest(headerRequest.data(), headerRequest.size(), &image, reply);
    const auto header = DecodeServiceReply(reply.data(), headerAnswer.replySize);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->type, kServiceHeaderType);
    EXPECT_EQ(Bytes(header->data), testkit::SampleHeaderBlock());

    std::vector<uint8_t> fetched;
    for (int round = 0; round < 10; ++round) {
        const auto request = EncodePieceRequest(static_cast<uint32_t>(fetched.size()));
        const ServiceAnswer answer =
            AnswerServiceRequest(request.data(), request.size(), &image, reply);
        const auto piece = DecodeServiceReply(reply.data(), answer.replySize);
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->type, kServicePieceType);
        EXPECT_EQ(piece->offset, fetched.size());
        if (piece->data.empty()) {
            EXPECT_EQ(answer.percent, 100u);
            break;
        }
        fetched.insert(fetched.end(), piece->data.begin(), piece->data.end());
    }
    EXPECT_EQ(fetched, firmware);
}

struct ReplyCase {
    std::string name;
    std::vector<uint8_t> datagram;
    bool accepted;
};

void PrintTo(const ReplyCase& c, std::ostream* out) {
    *out << c.name;
}

class DecodeReplyTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(DecodeReplyTest, AcceptsOnlyWellFormedReplies) {
    const std::vector<uint8_t> datagram = GetParam().datagram;  // exact size on the heap
    EXPECT_EQ(DecodeServiceReply(datagram.data(), datagram.size()).has_value(),
              GetParam().accepted);
}

std::vector<uint8_t> PieceReply(size_t dataSize) {
    std::vector<uint8_t> payload(4 + dataSize, 0x5A);
    return MakeDatagram(5, payload);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, DecodeReplyTest,
    testing::Values(
        ReplyCase{"header_block", MakeDatagram(4, std::vector<uint8_t>(128)), true},
        ReplyCase{"header_block_of_127", MakeDatagram(4, std::vector<uint8_t>(127)), false},
        ReplyCase{"header_block_of_129", MakeDatagram(4, std::vector<uint8_t>(129)), false},
        ReplyCase{"empty_piece", PieceReply(0), true},
        ReplyCase{"full_piece", PieceReply(512), true},
        ReplyCase{"piece_of_513", PieceReply(513), false},
        ReplyCase{"piece_without_offset", MakeDatagram(5, {1, 2, 3}), false},
        ReplyCase{"wrong_crc", MakeDatagram(5, {0, 0, 0, 0}, {.badCrc = true}), false},
        ReplyCase{"length_mismatch", MakeDatagram(5, {0, 0, 0, 0}, {.length = 3}), false},
        ReplyCase{"six_bytes", {0, 0, 0, 0, 0, 0}, false},
        ReplyCase{"type_6", MakeDatagram(6, {0, 0, 0, 0}), false}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return info.param.name; });

TEST(ServiceClient, DecodedPieceRefersToTheDatagram) {
    std::vector<uint8_t> payload{0x78, 0x56, 0x34, 0x12, 7, 8};
    const std::vector<uint8_t> datagram = MakeDatagram(5, payload);
    const auto piece = DecodeServiceReply(datagram.data(), datagram.size());
    ASSERT_TRUE(piece);
    EXPECT_EQ(piece->offset, 0x12345678u);
    EXPECT_EQ(piece->data.data(), datagram.data() + 11);
    EXPECT_EQ(Bytes(piece->data), (std::vector<uint8_t>{7, 8}));
}

}  // namespace
