// The job's own rules on its stepped clock: the dally, then confirmation or its timeout, in no
// real time.
#include <gtest/gtest.h>

#include "firmware/update_job.h"
#include "tests/firmware/service_fixture.h"
#include "tests/support/stepped_job_clock.h"

namespace {

constexpr uint32_t kModule = 0x0201A8C0;  // 192.168.1.2

DeviceInfo_tag Module(std::array<uint8_t, 3> version) {
    DeviceInfo_tag record;
    record.ip = kModule;
    record.mac = {0x02, 0, 0, 0, 0, 1};
    record.version = version;
    return record;
}

TEST(UpdateJobOnItsClock, AWholeFetchWaitsForTheModuleThenItsAnswerOrTheTimeoutEndsIt) {
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers);
        LoadedImage image{1000, {2, 0, 0}, {'M', '1'}};
        CSteppedJobClock clock;
        CUpdateJob job(nullptr, {.confirmMs = 60000}, &clock);
        ASSERT_TRUE(job.ServeOnEventLoop(image.image, 0));
        job.TellOne(Module({1, 0, 0}));
        const FetchEvent fetch[] = {{0, kModule, 5000, FetchEventKind::Header, 0},
                                    {0, kModule, 5000, FetchEventKind::Piece, 100}};
        job.OnFetchEvents(fetch);
        clock.Advance(CUpdateTracking::Timeouts{}.dallyMs);
        EXPECT_EQ(job.Tracking().Outcome(0).result, UpdateResult::Confirming);
        if (answers) {
            job.OnModuleAnswered(Module({2, 0, 0}));
            EXPECT_EQ(job.Tracking().Outcome(0).result, UpdateResult::Updated);
            continue;
        }
        clock.Advance(60000);
        EXPECT_EQ(job.Tracking().Outcome(0).result, UpdateResult::Unconfirmed);
        EXPECT_TRUE(job.Tracking().Outcome(0).final);
    }
}

}  // namespace
