#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// One campaign's figures, every time on CLOCK_MONOTONIC, which this process and the simulators
// share: the simulators stamp each fetch at their own send and receive calls.
struct CampaignRun {
    double scanSeconds = 0;            // vemo-cli's start to the first module told (the scan first)
    double answeredToToldSeconds = 0;  // the first scan request answered to the first module told
    double fetchedSeconds = 0;  // first module told to the last one that fetched the whole image
    double endedSeconds = 0;    // first module told to vemo-cli's exit: the last end reply's dally
    int exitStatus = -1;
    int updated = 0;       // "updated" outcomes vemo-cli wrote
    int fetched = 0;       // update-done lines of the simulators
    int failed = 0;        // update-failed lines
    int mostFetching = 0;  // from the simulators' stamps
};

// A lab of its own with `links` links and a simulator of `modulesPerLink` modules on each (fresh
// for every run, so that every module is older than the image), in which vemo-cli updates them all.
class CLabCampaign {
public:
    CLabCampaign(std::string prefix, int links, int modulesPerLink);
    ~CLabCampaign();  // stops the simulators, takes the lab down, removes the work folder
    CLabCampaign(const CLabCampaign&) = delete;
    CLabCampaign& operator=(const CLabCampaign&) = delete;

    bool Up(const std::vector<uint8_t>& imageFile);
    CampaignRun Run(int seed, int maxParallel);
    const std::string& problem() const { return m_problem; }

private:
    bool StartSimulators(int seed);
    void StopSimulators();
    std::string Lab() const;

    std::string m_prefix;
    int m_links;
    int m_modulesPerLink;
    std::string m_work;
    std::string m_image;
    bool m_up = false;
    std::vector<pid_t> m_simulators;
    std::string m_problem;
};
