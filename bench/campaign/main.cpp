// A campaign of 1,000 modules updated by `vemo-cli update --all --max-parallel 64` in a lab,
// against the limit's time for the same 1,000 fetches of the same image with 64 in flight.
// Each run measures the limit, then the campaign, so load on the machine weighs on both alike.
//   sudo build/bench/campaign/campaign_bench [runs]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bench/campaign/lab_campaign.h"
#include "bench/campaign/limit_waves.h"
#include "bench/firmware_service/service_fetch.h"
#include "bench/spread.h"
#include "firmware/codec/firmware_image.h"
#include "tools/testkit/image_builder.h"

namespace {

constexpr int kModules = 1000;
constexpr int kMaxParallel = 64;
constexpr int kLinks = 4;  // 250 modules per simulator
constexpr double kGoal = 1.10;

// The firmware service benchmark's image: 1 MiB, every module older than it.
std::vector<uint8_t> OneMebibyteImage() {
    testkit::ImageContents contents;
    contents.version = testkit::kNewerThanSimulatedModules;
    const size_t overhead = testkit::ValidImage(contents).Size();
    contents.firmware = testkit::SampleFirmware(kImageMaxSize - overhead);
    return testkit::ValidImage(contents).Build();
}

void PrintSpread(const char* name, const std::vector<double>& values, const char* unit) {
    const Spread s = SpreadOf(values);
    std::printf("  %-44s %8.3f %s (%.3f-%.3f)\n", name, s.median, unit, s.min, s.max);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 20) : 3;
    const std::vector<uint8_t> file = OneMebibyteImage();
    auto image = std::make_unique<FirmwareImage_tag>();
    std::string info;
    if (!LoadFirmwareImageFromBytes(file, *image, info)) {
        std::fprintf(stderr, "the benchmark image does not load\n");
        return 1;
    }
    const size_t requestsPerFetch =
        CServiceFetch::RequestsFor(image->Payload(image->firmware).size());

    CLabCampaign lab("cb-", kLinks, kModules / kLinks);
    if (!lab.Up(file)) {
        std::fprintf(stderr, "%s\n", lab.problem().c_str());
        return 1;
    }
    std::vector<double> limit, fetched, ended, scan, answeredToTold, fetchedRatio, endedRatio;
    bool whole = true;
    for (int run = 1; run <= runs; ++run) {
        const LimitWaves waves = RunLimitWaves(kModules, kMaxParallel, requestsPerFetch);
        const CampaignRun campaign = lab.Run(run, kMaxParallel);
        std::printf(
            "run %d: limit %.3f s (%d failed); campaign scan %.2f s (first answer to first told "
            "%.2f s), fetched %.3f s, ended %.3f s, exit %d, %d updated, %d fetched, %d failed "
            "fetches, at most %d fetching\n",
            run, waves.seconds, waves.failedClients, campaign.scanSeconds,
            campaign.answeredToToldSeconds, campaign.fetchedSeconds, campaign.endedSeconds,
            campaign.exitStatus, campaign.updated, campaign.fetched, campaign.failed,
            campaign.mostFetching);
        std::fflush(stdout);
        if (!lab.problem().empty()) {
            std::fprintf(stderr, "%s\n", lab.problem().c_str());
            return 1;
        }
        whole = whole && waves.failedClients == 0 && campaign.exitStatus == 0 &&
                campaign.updated == kModules && campaign.mostFetching <= kMaxParallel;
        limit.push_back(waves.seconds);
        fetched.push_back(campaign.fetchedSeconds);
        ended.push_back(campaign.endedSeconds);
        scan.push_back(campaign.scanSeconds);
        answeredToTold.push_back(campaign.answeredToToldSeconds);
        fetchedRatio.push_back(campaign.fetchedSeconds / waves.seconds);
        endedRatio.push_back(campaign.endedSeconds / waves.seconds);
    }
    std::printf("\n%d modules, --max-parallel %d, %d runs: median (min-max)\n", kModules,
                kMaxParallel, runs);
    PrintSpread("limit, 1,000 fetches in waves of 64", limit, "s");
    PrintSpread("scan before the first module told", scan, "s");
    PrintSpread("first answer to first told (goal at most 0.5 s)", answeredToTold, "s");
    PrintSpread("first told to last fetched whole", fetched, "s");
    PrintSpread("first told to vemo-cli's end (with the dally)", ended, "s");
    PrintSpread("fetched / limit", fetchedRatio, "x");
    PrintSpread("ended / limit", endedRatio, "x");
    const double ratio = SpreadOf(fetchedRatio).median;
    std::printf("goal: fetched / limit at most %.2f: %.2f %s%s\n", kGoal, ratio,
                ratio <= kGoal ? "met" : "missed",
                whole ? "" : " (a run did not update every module: see above)");
    return whole ? 0 : 1;
}
