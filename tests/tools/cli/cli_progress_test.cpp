#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tools/cli/progress_board.h"
#include "tools/cli/update_outcome_text.h"

namespace {

// A board writing into memory.
class BoardOutput {
public:
    BoardOutput() : m_file(open_memstream(&m_data, &m_size)) {}
    ~BoardOutput() {
        std::fclose(m_file);
        std::free(m_data);
    }
    FILE* file() const { return m_file; }
    // What was written since the last call.
    std::string Take() {
        std::fflush(m_file);
        std::string text(m_data + m_taken, m_size - m_taken);
        m_taken = m_size;
        return text;
    }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    size_t m_taken = 0;
    FILE* m_file;
};

const uint32_t kDevice = inet_addr("10.0.0.7");

TEST(PlainProgressBoard, ShowsEachDeviceAtMostOncePerRefreshAndItsCompletionAtOnce) {
    BoardOutput out;
    CProgressBoard board(out.file(), false);
    for (uint32_t percent = 0; percent < 40; ++percent) {
        board.OnDeviceProgress(kDevice, 4000, percent);
    }
    EXPECT_EQ(out.Take(), "") << "nothing per datagram";
    board.Refresh();
    EXPECT_EQ(out.Take(), "10.0.0.7:4000 39%\n");
    board.Refresh();
    EXPECT_EQ(out.Take(), "") << "nothing new, nothing shown";

    board.OnDeviceProgress(kDevice, 4000, 99);
    board.OnDeviceProgress(kDevice, 4000, 100);
    EXPECT_EQ(out.Take(), "10.0.0.7:4000 complete\n");
    board.OnDeviceProgress(kDevice, 4000, 100);  // asking past the end again
    board.Refresh();
    EXPECT_EQ(out.Take(), "");
}

TEST(PlainProgressBoard, KeepsRequestersOnOneAddressApart) {
    BoardOutput out;
    CProgressBoard board(out.file(), false);
    board.OnDeviceProgress(kDevice, 4000, 10);
    board.OnDeviceProgress(kDevice, 4001, 20);
    board.Refresh();
    EXPECT_EQ(out.Take(), "10.0.0.7:4000 10%\n10.0.0.7:4001 20%\n");
    EXPECT_EQ(board.Entries().size(), 2u);
}

TEST(TerminalProgressBoard, RedrawsEveryDeviceLineInPlaceWhenSomethingChanged) {
    BoardOutput out;
    CProgressBoard board(out.file(), true,
                         [](uint32_t, uint16_t port) { return "dev" + std::to_string(port); });
    board.OnDeviceProgress(kDevice, 1, 50);
    board.OnDeviceProgress(kDevice, 2, 100);
    EXPECT_EQ(out.Take(), "") << "completion waits for the redraw";
    board.Refresh();
    const std::string first = out.Take();
    EXPECT_EQ(first.find("\x1b[2F"), std::string::npos) << "nothing to move back over yet";
    EXPECT_NE(first.find("dev1"), std::string::npos);
    EXPECT_NE(first.find(" 50%"), std::string::npos);
    EXPECT_NE(first.find("100% complete"), std::string::npos);

    board.Refresh();
    EXPECT_EQ(out.Take(), "") << "unchanged: no redraw";
    board.OnDeviceProgress(kDevice, 1, 75);
    board.Refresh();
    const std::string second = out.Take();
    EXPECT_EQ(second.rfind("\x1b[2F", 0), 0u) << "back over both lines first";
    EXPECT_NE(second.find(" 75%"), std::string::npos);
}

UpdateTarget_tag SampleTarget() {
    UpdateTarget_tag target;
    target.ifIndex = 7;
    target.interfaceName = "lan2";
    target.mac = {2, 0, 0, 0, 0, 0x1F};
    target.version = {2, 10, 255};
    target.ip = kDevice;
    const char model[] = "\xC4\xA3\xBF\xE9\"\n";  // "模块", a quote and a line feed
    std::copy(model, model + sizeof model - 1, target.model.begin());
    return target;
}

// Scripts read the keys in the order the help gives: the raw text is what is checked.
TEST(UpdateOutcomeText, JsonLineCarriesEveryKeyInTheDocumentedOrder) {
    const QString line =
        OutcomeJsonLine(SampleTarget(), {UpdateResult::Timeout, 37, 1249, true, {}, false}, 3);
    EXPECT_EQ(line.toStdString(),
              "{\"interface\": \"lan2\", \"ifIndex\": 7, \"mac\": \"02:00:00:00:00:1F\", "
              "\"ip\": \"10.0.0.7\", \"model\": \"模块\\\"\\n\", \"version\": \"2.10.255\", "
              "\"result\": \"timeout\", \"percent\": 37, \"seconds\": 1.249, \"attempts\": 3, "
              "\"version_after\": null}\n");
    const QString confirmed = OutcomeJsonLine(
        SampleTarget(), {UpdateResult::Updated, 100, 9000, true, {{2, 11, 0}}, false}, 1);
    EXPECT_TRUE(
        confirmed.endsWith(QStringLiteral("\"attempts\": 1, \"version_after\": \"2.11.0\"}\n")))
        << confirmed.toStdString();
}

TEST(UpdateOutcomeText, EveryResultHasTheNameScriptsReadAndThePlainLineShowsIt) {
    const std::pair<UpdateResult, const char*> names[] = {
        {UpdateResult::Updated, "updated"},
        {UpdateResult::Failed, "failed"},
        {UpdateResult::Timeout, "timeout"},
        {UpdateResult::NotApplicable, "not-applicable"},
        {UpdateResult::Interrupted, "interrupted"},
        {UpdateResult::Current, "current"},
        {UpdateResult::Newer, "newer"},
        {UpdateResult::Skipped, "skipped"},
        {UpdateResult::Unconfirmed, "unconfirmed"},
        {UpdateResult::Fetched, "fetched"},
    };
    for (const auto& [result, name] : names) {
        EXPECT_STREQ(UpdateResultName(result), name);
        const QString plain =
            OutcomePlainLine(SampleTarget(), {result, 42, 30000, true, {}, false});
        EXPECT_TRUE(plain.contains(QStringLiteral(" %1 42% 30.0 s").arg(QLatin1String(name))))
            << plain.toStdString();
    }
}

}  // namespace
