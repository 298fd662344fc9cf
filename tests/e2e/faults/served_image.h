#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "firmware/codec/firmware_image.h"
#include "firmware/service_status_sink.h"
#include "firmware/update_job.h"

// An image file written into the lab's folder, loaded the way the update dialog loads it, and the
// window's firmware service started on it by an update job; both are gone with the object.
class ServedImage {
public:
    ServedImage(const std::string& folder, std::vector<uint8_t> firmware,
                IServiceStatusSink* progress = nullptr);
    ServedImage(const ServedImage&) = delete;
    ServedImage& operator=(const ServedImage&) = delete;

    bool Load();          // from the file
    bool StartService();  // on the loaded image, at the service's own port
    uint16_t ServicePort() const { return m_job.ServicePort(); }
    // update-all, as the update dialog sends it, through every socket of the list.
    void UpdateAll(CDeviceSocketList& sockets) const;
    const std::string& Path() const { return m_path; }
    const std::vector<uint8_t>& Firmware() const { return m_firmware; }
    const std::vector<uint8_t>& Header() const { return m_header; }

private:
    FirmwareImage_tag m_loaded;
    CUpdateJob m_job;
    std::string m_path;
    std::vector<uint8_t> m_firmware;
    std::vector<uint8_t> m_header;
};

// Each device's percentages in the order the service answered its piece requests.
class ProgressRecorder : public IServiceStatusSink {
public:
    void ShowServiceStatus(std::string_view) override {}
    void OnDeviceProgress(uint32_t ip, uint16_t port, uint32_t percent) override {
        percents[{ip, port}].push_back(percent);
    }

    std::map<std::pair<uint32_t, uint16_t>, std::vector<uint32_t>> percents;
};
