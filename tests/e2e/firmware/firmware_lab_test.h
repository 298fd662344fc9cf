#pragma once

#include <string>
#include <vector>

#include "firmware/codec/firmware_image.h"
#include "firmware/service_status_sink.h"
#include "firmware/update_job.h"
#include "tests/e2e/discovery/lab_test.h"
#include "tools/testkit/image_builder.h"

// A firmware update in a lab of its own: an image file in the lab's folder, the program's side in
// the PC namespace, and what the simulators logged about each module's fetch.
class FirmwareInTheLab : public LabTest, public IServiceStatusSink {
protected:
    void TearDown() override;

    // Writes an image with firmwareBytes of firmware into the lab's folder; answers its path.
    // Its version is newer than any simulated module's unless one is given.
    std::string WriteImage(size_t firmwareBytes,
                           std::array<uint8_t, 3> version = testkit::kNewerThanSimulatedModules);
    // LoadFirmwareImage, as the dialog's "..." button does.
    bool LoadImage(const std::string& path);
    // The window's service on the loaded image, started by an update job whose lines come here.
    bool StartService();
    CUpdateJob& Job() { return m_job; }
    // Waits (pumping the PC side, when there is one) until the simulators together logged
    // `count` finished fetches.
    bool WaitForFetches(size_t count, int timeoutMs);
    // Every update-done line of every simulator.
    std::vector<std::string> FinishedFetches() const;
    // Each line names another module and carries the image's firmware and header block.
    void ExpectEachFetchedTheImage(const std::vector<std::string>& doneLines) const;
    // The address and port each module was told to fetch from ("10.77.1.1:55357").
    std::vector<std::string> FetchSources() const;
    // Runs vemo-cli in the PC namespace to its end; what it wrote to standard output, and to
    // standard error too unless errorsApart. Its exit status.
    int RunCli(const std::vector<std::string>& arguments, std::string& output, int timeoutMs,
               bool errorsApart = false);
    // Arguments of a simulator on link `link` whose modules report the model and its own address,
    // so that they fetch from the address they report; told by update-one, they come back at
    // bootVersion (the default images' version).
    static std::vector<std::string> ModulesOfModel(
        int link, const char* count, const char* seed, const char* model,
        std::array<uint8_t, 3> bootVersion = testkit::kNewerThanSimulatedModules);
    // Sends update-all for a VM100 image of `version`, as another tool would, out of the PC's
    // `interface` to the group; call it in the PC namespace.
    static void SendUpdateAllFromElsewhere(
        const char* interface, uint16_t servicePort,
        std::array<uint8_t, 3> version = testkit::kNewerThanSimulatedModules);

    void ShowServiceStatus(std::string_view utf8Line) override { m_lastLine.assign(utf8Line); }
    void OnDeviceProgress(uint32_t ip, uint16_t port, uint32_t percent) override;

    std::string m_imageSha256;  // of the whole file
    std::string m_firmwareSha256;
    std::string m_headerSha256;
    size_t m_firmwareBytes = 0;
    std::string m_lastLine;
    size_t m_completions = 0;  // progress reports of 100
    FirmwareImage_tag m_image;
    CUpdateJob m_job{this};
};
