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

}  // namespace
