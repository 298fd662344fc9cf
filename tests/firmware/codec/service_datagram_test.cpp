#include "firmware/codec/service_datagram.h"

#include <gtest/gtest.h>

#include "firmware/codec/firmware_crc32.h"
#include "tests/firmware/codec/image_with_firmware.h"
#include "tests/firmware/codec/service_request_cases.h"
#include "tools/testkit/image_builder.h"

namespace {

uint32_t Le(const uint8_t* bytes, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) {
        value |= static_cast<uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

// The reply's own framing: length field, type and a crc over everything after it.
void ExpectWellFramed(const ServiceReplyBuffer& reply, size_t size, uint8_t type) {
    ASSERT_GE(size, 7u);
    EXPECT_EQ(Le(reply.data() + 4, 2), size - 7);
    EXPECT_EQ(reply[6], type);
    EXPECT_EQ(Le(reply.data(), 4), firmwareCrc32(reply.data() + 4, static_cast<int64_t>(size - 4)));
}

class ServiceRequestTest : public testing::TestWithParam<ServiceCase> {
protected:
    const std::vector<uint8_t> firmware_ = testkit::SampleFirmware(kCaseFirmwareSize);
    const FirmwareImage_tag image_ = ImageWithFirmware(firmware_);
};

TEST_P(ServiceRequestTest, AnswersAsTheRulesSay) {
    const ServiceCase& expected = GetParam();
    // Exactly the datagram's size on the heap, so that a read past it is caught by the sanitizer.
    const std::vector<uint8_t> request = expected.request;
    ServiceReplyBuffer reply{};

    const ServiceAnswer answer =
        AnswerServiceRequest(request.data(), request.size(), &image_, reply);

    EXPECT_EQ(answer.replySize, expected.replySize);
    const ServiceRequestKind kind = expected.progressLine    ? ServiceRequestKind::Piece
                                    : expected.replySize > 0 ? ServiceRequestKind::Header
                                                             : ServiceRequestKind::Dropped;
    EXPECT_EQ(answer.kind, kind);
    EXPECT_EQ(answer.percent, expected.percent);
    if (kind == ServiceRequestKind::Piece) {
        EXPECT_EQ(answer.offset, expected.offset);
        EXPECT_EQ(answer.pastEnd, expected.offset > kCaseFirmwareSize);
    }
    if (answer.replySize == 0) {
        return;
    }
    ExpectWellFramed(reply, answer.replySize, expected.replyType);
    if (expected.replyType == 4) {
        EXPECT_EQ(std::vector<uint8_t>(reply.begin() + 7, reply.begin() + answer.replySize),
                  testkit::SampleHeaderBlock());
        return;
    }
    EXPECT_EQ(Le(reply.data() + 7, 4), expected.offset);
    const size_t count = answer.replySize - 11;
    for (size_t i = 0; i < count; ++i) {
        ASSERT_EQ(reply[11 + i], firmware_[expected.offset + i]) << "data byte " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Requests, ServiceRequestTest, testing::ValuesIn(ServiceCases()),
                         [](const testing::TestParamInfo<ServiceCase>& info) {
                             return info.param.name;
                         });

TEST(ServiceRequest, HeaderRequestWithPayloadGetsTheSameReply) {
    const FirmwareImage_tag image = ImageWithFirmware({1, 2, 3});
    const std::vector<uint8_t> plain = MakeDatagram(4, {});
    const std::vector<uint8_t> withPayload = MakeDatagram(4, std::vector<uint8_t>{9, 9});
    ServiceReplyBuffer first{};
    ServiceReplyBuffer second{};
    ASSERT_EQ(AnswerServiceRequest(plain.data(), plain.size(), &image, first).replySize, 135u);
    ASSERT_EQ(
        AnswerServiceRequest(withPayload.data(), withPayload.size(), &image, second).replySize,
        135u);
    EXPECT_EQ(first, second);
}

TEST(ServiceRequest, EmptyFirmwareAnswersEveryPieceAsComplete) {
    const FirmwareImage_tag image = ImageWithFirmware({});
    for (uint32_t offset : {0u, 1u, 512u}) {
        const std::vector<uint8_t> request = PieceRequest(offset);
        ServiceReplyBuffer reply{};
        const ServiceAnswer answer =
            AnswerServiceRequest(request.data(), request.size(), &image, reply);
        EXPECT_EQ(answer.replySize, 11u);
        EXPECT_EQ(answer.kind, ServiceRequestKind::Piece);
        EXPECT_EQ(answer.percent, 100u);
        EXPECT_EQ(answer.pastEnd, offset > 0);
        ExpectWellFramed(reply, answer.replySize, 5);
        EXPECT_EQ(Le(reply.data() + 7, 4), offset);
    }
}

TEST(ServiceRequest, WithoutImageHeaderRequestIsNotAnswered) {
    const std::vector<uint8_t> request = MakeDatagram(4, {});
    ServiceReplyBuffer reply{};
    const ServiceAnswer answer =
        AnswerServiceRequest(request.data(), request.size(), nullptr, reply);
    EXPECT_EQ(answer.replySize, 0u);
    EXPECT_EQ(answer.kind, ServiceRequestKind::Dropped);
}

}  // namespace
