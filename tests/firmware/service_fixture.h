#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "firmware/codec/firmware_image.h"
#include "firmware/fetch_event_sink.h"
#include "firmware/service_status_sink.h"

// Records every status line and progress report the service hands to the seam.
class RecordingStatusSink : public IServiceStatusSink {
public:
    struct Progress {
        uint32_t ip;
        uint16_t port;
        uint32_t percent;
        friend bool operator==(const Progress&, const Progress&) = default;
    };

    RecordingStatusSink() { SetServiceStatusSink(this); }
    ~RecordingStatusSink() override { SetServiceStatusSink(nullptr); }

    void ShowServiceStatus(std::string_view utf8Line) override { lines.emplace_back(utf8Line); }
    void OnDeviceProgress(uint32_t ip, uint16_t port, uint32_t percent) override {
        progress.push_back({ip, port, percent});
    }

    std::vector<std::string> lines;
    std::vector<Progress> progress;
};

// Records every fetch event the service reports.
class RecordingFetchSink : public IFetchEventSink {
public:
    RecordingFetchSink() { SetFetchEventSink(this); }
    ~RecordingFetchSink() override { SetFetchEventSink(nullptr); }
    void OnFetchEvents(std::span<const FetchEvent> batch) override {
        events.insert(events.end(), batch.begin(), batch.end());
    }
    std::vector<FetchEvent> events;
};

// A loaded image held in g_pFirmwareImage for the length of a test.
class LoadedImage {
public:
    LoadedImage(uint32_t firmwareLength, std::vector<uint8_t> version,
                std::vector<uint8_t> applicableModel);
    ~LoadedImage();
    LoadedImage(const LoadedImage&) = delete;
    LoadedImage& operator=(const LoadedImage&) = delete;

    std::span<const uint8_t> header() const;
    std::span<const uint8_t> firmware() const;
};

// A firmware-service datagram: crc, length field, type, payload. lengthSkew is added to the
// length field to make it lie.
std::vector<uint8_t> ServiceDatagram(uint8_t type, std::span<const uint8_t> payload,
                                     int lengthSkew = 0);
std::vector<uint8_t> PieceRequest(uint32_t offset);
uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t at);
uint16_t ReadLe16(std::span<const uint8_t> bytes, size_t at);
