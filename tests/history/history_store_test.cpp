#include "history/history_store.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <memory>

#include "history/history_location.h"
#include "tools/lab/child_process.h"

namespace {

mode_t ModeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

HistoryEntry Entry(std::string mac, int64_t timeMs, std::string after) {
    HistoryEntry entry;
    entry.timeMs = timeMs;
    entry.interface = "eth1";
    entry.mac = std::move(mac);
    entry.address = "192.168.1.10";
    entry.model = "VM100";
    entry.action = "update";
    entry.before = "1.2.3";
    entry.after = std::move(after);
    entry.result = "updated";
    entry.imageSha256 = std::string(64, 'a');
    return entry;
}

class HistoryStore : public testing::Test {
protected:
    // Folders that do not exist yet, as on a first run.
    QString Path() const { return m_dir.path() + QStringLiteral("/state/vemo/history.sqlite"); }

    std::unique_ptr<CHistoryStore> Store(const QString& path) {
        return std::make_unique<CHistoryStore>(
            path, "vemo-cli", "operator",
            [this](const QString& reason) { problems.push_back(reason); });
    }

    std::vector<HistoryEntry> Read(const HistoryFilter& filter = {}) {
        std::vector<HistoryEntry> entries;
        QString reason;
        EXPECT_TRUE(Store(Path())->Read(filter, entries, reason)) << reason.toStdString();
        return entries;
    }

    QTemporaryDir m_dir;
    std::vector<QString> problems;
};

TEST_F(HistoryStore, EntriesComeBackWholeInTheOrderWrittenWithTheStoresFrontEndAndUser) {
    HistoryEntry own = Entry("02:00:00:00:00:01", 2000, "1.3.0");
    HistoryEntry other = Entry("02:00:00:00:00:02", 1000, "1.3.0");
    other.frontEnd = "vemo";
    other.user = "someone";
    const int64_t before = QDateTime::currentMSecsSinceEpoch();
    HistoryEntry stamped = Entry("02:00:00:00:00:03", 0, "中文 \"quoted\" ' ; --");
    {
        auto store = Store(Path());
        for (const HistoryEntry& entry : {own, other, stamped}) {
            store->Write(entry);
        }
    }
    const std::vector<HistoryEntry> entries = Read();
    ASSERT_EQ(entries.size(), 3u);
    own.frontEnd = "vemo-cli";
    own.user = "operator";
    EXPECT_EQ(entries[0], own);
    EXPECT_EQ(entries[1], other) << "an entry's own front end, user and time are kept";
    EXPECT_GE(entries[2].timeMs, before);
    EXPECT_LE(entries[2].timeMs, QDateTime::currentMSecsSinceEpoch());
    EXPECT_EQ(entries[2].after, stamped.after);
    EXPECT_TRUE(problems.empty());
}

TEST_F(HistoryStore, ReadsOnlyTheMacAndTheTimesAsked) {
    {
        auto store = Store(Path());
        store->Write(Entry("02:00:00:00:00:01", 1000, "a"));
        store->Write(Entry("02:00:00:00:00:02", 2000, "b"));
        store->Write(Entry("02:00:00:00:00:01", 3000, "c"));
    }
    const auto afters = [&](const HistoryFilter& filter) {
        std::string text;
        for (const HistoryEntry& entry : Read(filter)) {
            text += entry.after;
        }
        return text;
    };
    struct Case {
        std::optional<std::string> mac;
        std::optional<int64_t> sinceMs;
        std::string afters;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, "abc"},
        {"02:00:00:00:00:01", std::nullopt, "ac"},
        {std::nullopt, 2000, "bc"},
        {"02:00:00:00:00:01", 2000, "c"},
        {"02:00:00:00:00:09", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        HistoryFilter filter;
        filter.mac = c.mac;
        filter.sinceMs = c.sinceMs;
        EXPECT_EQ(afters(filter), c.afters);
    }
}

TEST_F(HistoryStore, TheFolderItsNewParentsAndTheFilesAreTheUsersAloneWhateverTheUmask) {
    const mode_t saved = umask(0);
    Store(Path())->Write(Entry("02:00:00:00:00:01", 1000, "a"));
    umask(saved);
    EXPECT_EQ(ModeOf(m_dir.path() + QStringLiteral("/state")), 0700u);
    EXPECT_EQ(ModeOf(m_dir.path() + QStringLiteral("/state/vemo")), 0700u);
    EXPECT_EQ(ModeOf(Path()), 0600u);
    auto store = Store(Path());  // kept open, so its write-ahead log is still there
    store->Write(Entry("02:00:00:00:00:01", 1000, "b"));
    EXPECT_EQ(ModeOf(Path() + QStringLiteral("-wal")), 0600u);
}

TEST_F(HistoryStore, ReadingAHistoryNeverWrittenGivesNothingAndMakesNoFile) {
    EXPECT_TRUE(Read().empty());
    EXPECT_FALSE(QFile::exists(Path()));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Path()).path()));
    std::ofstream(Path().toStdString()).flush();
    EXPECT_TRUE(Read().empty()) << "the file of a writer that stopped before its first entry";
    EXPECT_EQ(QFileInfo(Path()).size(), 0) << "reading sets nothing up";
}

// Writing goes on for the caller whatever is wrong; the problem is told once per store.
TEST_F(HistoryStore, AHistoryThatCannotBeWrittenIsSaidOnce) {
    const QString notAFolder = m_dir.path() + QStringLiteral("/file");
    std::ofstream(notAFolder.toStdString()) << "x";
    const QString notADatabase = m_dir.path() + QStringLiteral("/garbage.sqlite");
    std::ofstream(notADatabase.toStdString()) << std::string(4096, 'x');
    for (const QString& path :
         {notAFolder + QStringLiteral("/vemo/history.sqlite"), notADatabase}) {
        problems.clear();
        auto store = Store(path);
        store->Write(Entry("02:00:00:00:00:01", 1000, "a"));
        store->Write(Entry("02:00:00:00:00:01", 2000, "b"));
        ASSERT_EQ(problems.size(), 1u) << path.toStdString();
        EXPECT_FALSE(problems.front().isEmpty());
    }
}

TEST(HistoryLocation, IsTheStateFolderOrTheHomesLocalState) {
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const QString home = QFile::decodeName(account->pw_dir);
    struct Case {
        const char* state;
        QString path;
    };
    const Case cases[] = {
        {"/srv/state", QStringLiteral("/srv/state/vemo/history.sqlite")},
        {"", home + QStringLiteral("/.local/state/vemo/history.sqlite")},
        {"relative/state", home + QStringLiteral("/.local/state/vemo/history.sqlite")},
    };
    for (const Case& c : cases) {
        qputenv("XDG_STATE_HOME", c.state);
        EXPECT_EQ(HistoryPath(), c.path) << c.state;
    }
    qputenv("XDG_STATE_HOME", saved);
    EXPECT_EQ(HistoryUserName(), account->pw_name);
}

// Each writer's entries "NAME-0", "NAME-1", ... in order, by writer.
std::map<std::string, std::vector<long>> Sequences(const std::vector<HistoryEntry>& entries) {
    std::map<std::string, std::vector<long>> sequences;
    for (const HistoryEntry& entry : entries) {
        const size_t dash = entry.after.rfind('-');
        sequences[entry.after.substr(0, dash)].push_back(std::stol(entry.after.substr(dash + 1)));
    }
    return sequences;
}

std::vector<long> Counting(long count) {
    std::vector<long> numbers(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        numbers[static_cast<size_t>(i)] = i;
    }
    return numbers;
}

TEST_F(HistoryStore, TwoProgramsWritingAtOnceLoseNothing) {
    constexpr long kEach = 300;
    const std::string path = Path().toStdString();
    ChildProcess first({HISTORY_WRITER_PATH, path, "first", std::to_string(kEach)});
    ChildProcess second({HISTORY_WRITER_PATH, path, "second", std::to_string(kEach)});
    EXPECT_EQ(first.Wait(60000), 0);
    EXPECT_EQ(second.Wait(60000), 0);
    const auto sequences = Sequences(Read());
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences.at("first"), Counting(kEach));
    EXPECT_EQ(sequences.at("second"), Counting(kEach));
}

TEST_F(HistoryStore, AWriterKilledMidStreamLeavesEveryEntryItFinished) {
    const std::string said = m_dir.path().toStdString() + "/writer.out";
    ChildProcess writer({HISTORY_WRITER_PATH, Path().toStdString(), "killed", "0"}, said);
    QElapsedTimer clock;
    clock.start();
    size_t written = 0;
    while (written < 50 && clock.elapsed() < 30000) {
        usleep(10 * 1000);
        written = QFile::exists(Path()) ? Read().size() : 0;
    }
    ASSERT_GE(written, 50u);
    kill(writer.Pid(), SIGKILL);
    EXPECT_EQ(writer.Wait(10000), 128 + SIGKILL);

    const auto sequences = Sequences(Read());
    ASSERT_EQ(sequences.count("killed"), 1u);
    const std::vector<long>& numbers = sequences.at("killed");
    EXPECT_GE(numbers.size(), written);
    EXPECT_EQ(numbers, Counting(static_cast<long>(numbers.size()))) << "no gap, nothing torn";
    Store(Path())->Write(Entry("02:00:00:00:00:01", 1000, "after-0"));
    EXPECT_EQ(Read().size(), numbers.size() + 1) << "the file takes new entries";
    EXPECT_TRUE(problems.empty());
}

}  // namespace
