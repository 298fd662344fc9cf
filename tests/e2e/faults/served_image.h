#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "firmware/service_status_sink.h"

// An image file written into the lab's folder, loaded the way the update dialog loads it, and the
// firmware service started on it; both are gone with the object.
class ServedImage {
public:
    ServedImage(const std::string& folder, std::vector<uint8_t> firmware);
    ~ServedImage();
    ServedImage(const ServedImage&) = delete;
    ServedImage& operator=(const ServedImage&) = delete;

    bool Load();  // from the file, into g_pFirmwareImage
    bool StartService();
    const std::string& Path() const { return m_path; }
    const std::vector<uint8_t>& Firmware() const { return m_firmware; }
    const std::vector<uint8_t>& Header() const { return m_header; }

private:
    std::string m_path;
    std::vector<uint8_t> m_firmware;
    std::vector<uint8_t> m_header;
};

// Each device's percentages in the order the service answered its piece requests.
class ProgressRecorder : public IServiceStatusSink {
public:
    ProgressRecorder() { SetServiceStatusSink(this); }
    ~ProgressRecorder() override { SetServiceStatusSink(nullptr); }
    void ShowServiceStatus(std::string_view) override {}
    void OnDeviceProgress(uint32_t ip, uint16_t port, uint32_t percent) override {
        percents[{ip, port}].push_back(percent);
    }

    std::map<std::pair<uint32_t, uint16_t>, std::vector<uint32_t>> percents;
};
