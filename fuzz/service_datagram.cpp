// The firmware service's answer to any datagram, against a fixed image of 1000 firmware bytes,
// and the device's check of any reply. Seeds in fuzz/corpus/service_datagram/ come from the
// firmware codec tests' fixtures (written by fuzz/seeds/write_fuzz_seeds).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "firmware/codec/service_client.h"
#include "firmware/codec/service_datagram.h"
#include "tools/testkit/image_builder.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

const FirmwareImage_tag& ServedImage() {
    static const FirmwareImage_tag image = [] {
        FirmwareImage_tag loaded;
        std::string info;
        Require(LoadFirmwareImageFromBytes(
            testkit::ValidImage({.firmware = testkit::SampleFirmware(1000)}).Build(), loaded,
            info));
        return loaded;
    }();
    return image;
}

// Whatever the service sends must pass the device's own check.
void CheckAnswer(const ServiceAnswer& answer, const ServiceReplyBuffer& reply) {
    Require(answer.replySize <= reply.size() && answer.percent <= 100);
    if (answer.replySize == 0) {
        Require(answer.kind == ServiceRequestKind::Dropped);
        return;
    }
    const auto decoded = DecodeServiceReply(reply.data(), answer.replySize);
    Require(decoded.has_value());
    Require((answer.kind == ServiceRequestKind::Piece) == (decoded->type == kServicePieceType));
    Require(answer.kind != ServiceRequestKind::Piece || decoded->offset == answer.offset);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size heap copy, so any read past the datagram is caught.
    const std::vector<uint8_t> datagram(data, data + size);
    ServiceReplyBuffer reply{};
    CheckAnswer(AnswerServiceRequest(datagram.data(), size, &ServedImage(), reply), reply);
    CheckAnswer(AnswerServiceRequest(datagram.data(), size, nullptr, reply), reply);

    const auto decoded = DecodeServiceReply(datagram.data(), size);
    if (decoded) {
        Require(decoded->data.data() >= datagram.data() &&
                decoded->data.data() + decoded->data.size() <= datagram.data() + size);
    }
    return 0;
}
