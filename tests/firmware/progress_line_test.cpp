#include "firmware/progress_line.h"

#include <gtest/gtest.h>

#include "tests/firmware/service_fixture.h"

namespace {

// Progress is made from fetch events in one place: a line and a per-device report for every
// answered piece request below the end; none for a header request, and none for the end or past
// it, since completion is the done fetch's own line.
TEST(FetchProgress, EachPieceBelowTheEndGivesItsLineAndProgress) {
    RecordingStatusSink sink;
    const FetchEvent events[] = {{2, 0x0100000A, 4000, FetchEventKind::Header, 0},
                                 {2, 0x0100000A, 4000, FetchEventKind::Piece, 37},
                                 {2, 0x0100000A, 4000, FetchEventKind::Piece, 100},
                                 {2, 0x0200000A, 4001, FetchEventKind::PastEnd, 100}};
    ReportFetchProgress(events, sink);
    ReportFetchDone(0x0100000A, 4000, sink);
    EXPECT_EQ(sink.lines,
              (std::vector<std::string>{"设备[10.0.0.1]升级中 37", "设备[10.0.0.1]升级完成"}));
    EXPECT_EQ(sink.progress, (std::vector<RecordingStatusSink::Progress>{{0x0100000A, 4000, 37},
                                                                         {0x0100000A, 4000, 100}}));
}

}  // namespace
