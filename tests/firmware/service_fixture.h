#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "firmware/codec/firmware_image.h"
#include "firmware/fetch_event.h"
#include "firmware/progress_line.h"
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

    void ShowServiceStatus(std::string_view utf8Line) override { lines.emplace_back(utf8Line); }
    void OnDeviceProgress(uint32_t ip, uint16_t port, uint32_t percent) override {
        progress.push_back({ip, port, percent});
    }

    std::vector<std::string> lines;
    std::vector<Progress> progress;
};

// Records every fetch event the service reports and, when given a status sink, makes the
// progress lines from them as an update job does.
class RecordingFetchSink : public IFetchEventSink {
public:
    explicit RecordingFetchSink(IServiceStatusSink* progress = nullptr) : m_progress(progress) {}
    void OnFetchEvents(std::span<const FetchEvent> batch) override {
        events.insert(events.end(), batch.begin(), batch.end());
        if (m_progress != nullptr) {
            ReportFetchProgress(batch, *m_progress);
        }
    }
    std::vector<FetchEvent> events;

private:
    IServiceStatusSink* m_progress;
};

// A loaded image for the length of a test.
class LoadedImage {
public:
    LoadedImage(uint32_t firmwareLength, std::vector<uint8_t> version,
                std::vector<uint8_t> applicableModel);

    std::span<const uint8_t> header() const;
    std::span<const uint8_t> firmware() const;

    FirmwareImage_tag image;
};

// A firmware-service datagram: crc, length field, type, payload. lengthSkew is added to the
// length field to make it lie.
std::vector<uint8_t> ServiceDatagram(uint8_t type, std::span<const uint8_t> payload,
                                     int lengthSkew = 0);
std::vector<uint8_t> PieceRequest(uint32_t offset);
uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t at);
uint16_t ReadLe16(std::span<const uint8_t> bytes, size_t at);
