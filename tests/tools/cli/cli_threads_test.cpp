#include <gtest/gtest.h>

#include <vector>

#include "tools/cli/threaded_service.h"

namespace {

TEST(ThreadsOption, TakesAWholeNumberOfThreadsAndDefaultsToTheCores) {
    struct Case {
        std::vector<const char*> arguments;
        bool accepted;
        unsigned threads;
    };
    const Case cases[] = {
        {{}, true, DefaultServiceThreads()}, {{"--threads", "3"}, true, 3},
        {{"--threads", "64"}, true, 64},     {{"--threads", "0"}, false, 0},
        {{"--threads", "65"}, false, 0},     {{"--threads", "two"}, false, 0},
    };
    for (const Case& c : cases) {
        QStringList arguments{QStringLiteral("vemo-cli")};
        for (const char* argument : c.arguments) {
            arguments << QString::fromLatin1(argument);
        }
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        QCommandLineParser parser;
        AddThreadsOption(parser);
        ASSERT_TRUE(parser.parse(arguments));
        unsigned threads = 0;
        EXPECT_EQ(ReadThreadsOption(parser, "serve", threads), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(threads, c.threads);
        }
    }
    EXPECT_GE(DefaultServiceThreads(), 1u);
    EXPECT_LE(DefaultServiceThreads(), CServicePool::kDefaultThreadsMax);
}

class RecordingProgress : public IServiceStatusSink {
public:
    void ShowServiceStatus(std::string_view) override { ++lines; }
    void OnDeviceProgress(uint32_t ip, uint16_t port, uint32_t percent) override {
        progress.push_back({ip, port, percent});
    }
    struct Progress {
        uint32_t ip;
        uint16_t port;
        uint32_t percent;
    };
    std::vector<Progress> progress;
    int lines = 0;
};

TEST(FetchProgressForwarder, PassesOnThePiecesProgressAndNothingForTheHeader) {
    RecordingProgress board;
    CFetchProgressForwarder forwarder(board);
    const FetchEvent events[] = {{2, 0x0100000A, 4000, FetchStep::Header, 0},
                                 {2, 0x0100000A, 4000, FetchStep::Piece, 37},
                                 {2, 0x0200000A, 4001, FetchStep::PastEnd, 100}};
    forwarder.OnFetchEvents(events);
    ASSERT_EQ(board.progress.size(), 2u);
    EXPECT_EQ(board.progress[0].percent, 37u);
    EXPECT_EQ(board.progress[0].port, 4000);
    EXPECT_EQ(board.progress[1].ip, 0x0200000Au);
    EXPECT_EQ(board.progress[1].percent, 100u);
    EXPECT_EQ(board.lines, 0) << "no status text is made for the board";
}

}  // namespace
