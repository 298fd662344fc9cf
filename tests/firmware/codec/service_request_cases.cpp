#include "tests/firmware/codec/service_request_cases.h"

#include "firmware/codec/firmware_crc32.h"

namespace {

void PutLe(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

ServiceCase Dropped(std::string name, std::vector<uint8_t> request) {
    return {std::move(name), std::move(request)};
}

ServiceCase Piece(std::string name, std::vector<uint8_t> request, uint32_t offset, size_t size,
                  uint32_t percent) {
    return {std::move(name), std::move(request), size, 5, offset, true, percent};
}

}  // namespace

std::vector<uint8_t> MakeDatagram(uint8_t type, const std::vector<uint8_t>& payload,
                                  DatagramFault fault) {
    std::vector<uint8_t> datagram(7 + payload.size());
    PutLe(datagram, 4, fault.length.value_or(static_cast<uint16_t>(payload.size())), 2);
    datagram[6] = type;
    std::copy(payload.begin(), payload.end(), datagram.begin() + 7);
    const uint32_t crc =
        firmwareCrc32(datagram.data() + 4, static_cast<int64_t>(datagram.size() - 4));
    PutLe(datagram, 0, fault.badCrc ? crc ^ 0x80000000 : crc, 4);
    return datagram;
}

std::vector<uint8_t> PieceRequest(uint32_t offset, std::vector<uint8_t> extra) {
    std::vector<uint8_t> payload(4);
    PutLe(payload, 0, offset, 4);
    payload.insert(payload.end(), extra.begin(), extra.end());
    return MakeDatagram(5, payload);
}

std::vector<ServiceCase> ServiceCases() {
    const std::vector<uint8_t> headerRequest = MakeDatagram(4, {});
    const std::vector<uint8_t> someBytes{1, 2, 3};
    std::vector<ServiceCase> cases{
        {"header_request", headerRequest, 135, 4},
        {"header_request_with_payload", MakeDatagram(4, someBytes), 135, 4},
        Piece("piece_at_0", PieceRequest(0), 0, 523, 0),
        Piece("piece_at_512", PieceRequest(512), 512, 499, 51),
        Piece("piece_at_999", PieceRequest(999), 999, 12, 99),
        Piece("piece_at_end", PieceRequest(1000), 1000, 11, 100),
        Piece("piece_past_end", PieceRequest(2000), 2000, 11, 100),
        Piece("piece_with_trailing_payload", PieceRequest(512, someBytes), 512, 499, 51),
        Dropped("empty", {}),
        Dropped("six_bytes", {headerRequest.begin(), headerRequest.begin() + 6}),
        Dropped("twelve_bytes_length_4", MakeDatagram(5, {0, 0, 0, 0, 0}, {.length = 4})),
        Dropped("length_beyond_datagram", MakeDatagram(4, {}, {.length = 100})),
        Dropped("wrong_crc", MakeDatagram(5, {0, 0, 0, 0}, {.badCrc = true})),
        Dropped("type_6", MakeDatagram(6, {0, 0, 0, 0})),
        Dropped("type_0", MakeDatagram(0, {})),
    };
    for (size_t size = 0; size < 4; ++size) {
        cases.push_back(Dropped("piece_payload_of_" + std::to_string(size),
                                MakeDatagram(5, std::vector<uint8_t>(size, 0))));
    }
    return cases;
}
