#include <gtest/gtest.h>

#include <vector>

#include "protocol/codec/frame.h"
#include "protocol/codec/reply_elements.h"
#include "protocol/codec/reply_encoder.h"
#include "tests/protocol/codec/sample_device.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct ElementHead {
    uint8_t length;
    uint8_t type;
    friend bool operator==(const ElementHead&, const ElementHead&) = default;
};

// The (length, type) of each element from offset 6 up to the zero length byte, which must be the
// frame's last byte.
std::vector<ElementHead> HeadsOf(const Bytes& clear) {
    std::vector<ElementHead> heads;
    size_t p = kFrameBodyOffset;
    while (p + 1 < clear.size() && clear[p] != 0) {
        heads.push_back({clear[p], clear[p + 1]});
        p += 1 + clear[p];
    }
    EXPECT_EQ(p + 1, clear.size()) << "the zero length byte ends the frame";
    return heads;
}

TEST(EncodeReply, CarriesEveryElementInOrderThenTheTerminator) {
    Bytes frame = EncodeReply(SampleDevice(), 0x600DF00D);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 4), (Bytes{0x0D, 0xF0, 0x0D, 0x60}));
    ASSERT_TRUE(OpenIncomingFrame(frame.data(), frame.size()));
    const std::vector<ElementHead> expected = {
        {7, ELEM_MAC},     {14, ELEM_ADDRESSING}, {17, ELEM_NAME},
        {4, ELEM_VERSION}, {17, ELEM_MODEL},      {49, ELEM_EXT},
    };
    EXPECT_EQ(HeadsOf(frame), expected);
    // The addressing element's data: mode, then ip, mask and gateway first octet first.
    const Bytes addressing(frame.begin() + 16, frame.begin() + 29);
    EXPECT_EQ(addressing, (Bytes{1, 192, 168, 1, 200, 255, 255, 255, 0, 192, 168, 1, 1}));
}

TEST(ReplyBuilder, WritesElementsAsGiven) {
    const Bytes clear = ReplyBuilder()
                            .Element(9, Bytes{1, 2})
                            .ElementWithLength(200, ELEM_NAME, Bytes{3})
                            .Raw(Bytes{0xAB})
                            .Terminator()
                            .Clear();
    EXPECT_EQ(clear, (Bytes{0, 0, 0, 0, 0, 0, 3, 9, 1, 2, 200, ELEM_NAME, 3, 0xAB, 0}));
}

TEST(ReplyBuilder, LengthByteCountsAtMostTheTypeAnd254DataBytes) {
    const Bytes clear = ReplyBuilder().Element(9, Bytes(300, 7)).Clear();
    ASSERT_EQ(clear.size(), 6u + 2 + 254);
    EXPECT_EQ(clear[6], 255);
}

TEST(ReplyBuilder, WrongChecksumFailsTheCheckOnly) {
    const ReplyBuilder reply = ReplyBuilder().Raw(Bytes{1, 2, 3, 4});
    Bytes wrong = reply.Seal(0xABCDEF01, ReplyBuilder::Checksum::kWrong);
    Bytes right = reply.Seal(0xABCDEF01);
    EXPECT_TRUE(OpenIncomingFrame(right.data(), right.size()));
    EXPECT_FALSE(OpenIncomingFrame(wrong.data(), wrong.size()));
    EXPECT_EQ(Bytes(wrong.begin() + 6, wrong.end()), (Bytes{1, 2, 3, 4}));
}

}  // namespace
