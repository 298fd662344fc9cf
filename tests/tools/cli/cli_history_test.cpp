#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "history/history_store.h"
#include "tools/cli/history_time.h"

namespace {

TEST(HistoryTime, ReadsDatesAndTimesLocalUnlessAZoneIsGiven) {
    const auto local = [](const char* text) {
        return QDateTime::fromString(QLatin1String(text), Qt::ISODate).toMSecsSinceEpoch();
    };
    struct Case {
        const char* text;
        std::optional<int64_t> ms;
    };
    const Case cases[] = {
        {"2026-12-30", local("2026-12-30T00:00:00")},
        {"2026-12-30T08:05", local("2026-12-30T08:05:00")},
        {"2026-12-30 08:05:07", local("2026-12-30T08:05:07")},
        {"2026-12-30T08:05:07Z", int64_t{1798617907000}},
        {"2026-12-30T09:05:07+01:00", int64_t{1798617907000}},
        {"2026-12-30T08:05:07.250Z", int64_t{1798617907250}},
        {"yesterday", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-12-30T", std::nullopt},
        {"2026-12-30T8", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseHistoryTime(QLatin1String(c.text)), c.ms) << c.text;
    }
    EXPECT_EQ(HistoryTimeUtc(1798617907250), QStringLiteral("2026-12-30T08:05:07.250Z"));
}

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

enum class Folder { Writable, ReadOnly };

// vemo-cli history with the history in `state`, in a network namespace of its own; a read-only
// state folder is a read-only mount of it, which binds root too.
CliRun History(const QString& state, const QStringList& arguments,
               Folder folder = Folder::Writable) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state);
    process.setProcessEnvironment(environment);
    const QStringList command =
        QStringList{QStringLiteral(VEMO_CLI_PATH), QStringLiteral("history")} + arguments;
    if (folder == Folder::ReadOnly) {
        process.start(QStringLiteral("unshare"),
                      QStringList{QStringLiteral("--net"), QStringLiteral("--mount"),
                                  QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("mount --bind \"$0\" \"$0\" && "
                                                 "mount -o remount,bind,ro \"$0\" \"$0\" && "
                                                 "exec \"$@\""),
                                  state} +
                          command);
    } else {
        process.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--net")} + command);
    }
    process.waitForFinished(10000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

class CliHistory : public testing::Test {
protected:
    void SetUp() override {
        if (QProcess::execute(QStringLiteral("unshare"),
                              {QStringLiteral("--net"), QStringLiteral("true")}) != 0) {
            GTEST_SKIP() << "cannot make a network namespace here";
        }
        CHistoryStore store(m_state.path() + QStringLiteral("/vemo/history.sqlite"), "vemo", "op",
                            {});
        HistoryEntry set;
        set.timeMs = 1798617907250;
        set.interface = "lan1";
        set.mac = "02:00:00:00:00:01";
        set.address = "10.0.0.5";
        set.model = "型号\x1b";
        set.action = "set-network";
        set.before = "dhcp, name A";
        set.after = "dhcp, name B";
        set.result = "sent";
        HistoryEntry update = set;
        update.timeMs += 60000;
        update.mac = "02:00:00:00:00:02";
        update.action = "update";
        update.before = "1.2.3";
        update.after = "1.3.0";
        update.result = "updated";
        update.imageSha256 = std::string(64, 'e');
        update.campaign = 7;
        store.Write(set);
        store.Write(update);
    }

    QTemporaryDir m_state;
};

TEST_F(CliHistory, JsonHasEveryKeyInTheDocumentedOrderAndTheFiltersChoose) {
    const CliRun all = History(m_state.path(), {QStringLiteral("--json")});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out,
              "{\"time\": \"2026-12-30T08:05:07.250Z\", \"frontEnd\": \"vemo\", \"user\": \"op\", "
              "\"interface\": \"lan1\", \"mac\": \"02:00:00:00:00:01\", \"address\": \"10.0.0.5\", "
              "\"model\": \"型号\\u001b\", \"action\": \"set-network\", \"before\": \"dhcp, name "
              "A\", \"after\": \"dhcp, name B\", \"result\": \"sent\", \"imageSha256\": \"\", "
              "\"campaign\": null}\n"
              "{\"time\": \"2026-12-30T08:06:07.250Z\", \"frontEnd\": \"vemo\", \"user\": \"op\", "
              "\"interface\": \"lan1\", \"mac\": \"02:00:00:00:00:02\", \"address\": \"10.0.0.5\", "
              "\"model\": \"型号\\u001b\", \"action\": \"update\", \"before\": \"1.2.3\", "
              "\"after\": \"1.3.0\", \"result\": \"updated\", \"imageSha256\": \"" +
                  std::string(64, 'e') + "\", \"campaign\": 7}\n");
    struct Case {
        QStringList arguments;
        size_t lines;
    };
    const Case cases[] = {
        {{QStringLiteral("--mac"), QStringLiteral("02-00-00-00-00-02")}, 1},
        {{QStringLiteral("--since"), QStringLiteral("2026-12-30T08:06Z")}, 1},
        {{QStringLiteral("--since"), QStringLiteral("2026-12-31T00:00Z")}, 0},
        {{QStringLiteral("--campaign"), QStringLiteral("7")}, 1},
        {{QStringLiteral("--campaign"), QStringLiteral("8")}, 0},
        {{QStringLiteral("--mac"), QStringLiteral("02:00:00:00:00:01"), QStringLiteral("--since"),
          QStringLiteral("2026-12-30T08:06Z")},
         0},
    };
    for (const Case& c : cases) {
        const CliRun run =
            History(m_state.path(), QStringList{QStringLiteral("--json")} + c.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(static_cast<size_t>(std::count(run.out.begin(), run.out.end(), '\n')), c.lines)
            << c.arguments.join(u' ').toStdString();
    }
}

TEST_F(CliHistory, TheTableShowsTextsVisiblyAndTheImageBelowItsUpdate) {
    const CliRun run = History(m_state.path(), {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("型号\\x1b"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_NE(run.out.find("dhcp, name A -> dhcp, name B"), std::string::npos);
    EXPECT_NE(run.out.find("1.2.3 -> 1.3.0 "), std::string::npos);
    EXPECT_TRUE(run.out.ends_with(" updated\n    image SHA-256 " + std::string(64, 'e') + "\n"))
        << run.out;
}

TEST_F(CliHistory, AHistoryInAFolderThatCannotBeWrittenIsReadAsItStands) {
    const CliRun writable = History(m_state.path(), {QStringLiteral("--json")});
    const CliRun readOnly = History(m_state.path(), {QStringLiteral("--json")}, Folder::ReadOnly);
    EXPECT_EQ(readOnly.status, 0) << readOnly.err;
    EXPECT_EQ(readOnly.err, "");
    EXPECT_EQ(readOnly.out, writable.out);
    EXPECT_EQ(std::count(readOnly.out.begin(), readOnly.out.end(), '\n'), 2);
}

TEST_F(CliHistory, AStoreThatCannotBeReadIsOneSentenceWithSqlitesWordsAfterAColon) {
    const QString path = m_state.path() + QStringLiteral("/vemo/history.sqlite");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(4096, 'x'));
    file.close();
    const CliRun run = History(m_state.path(), {});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "vemo-cli history: cannot read " + path.toStdString() + ": file is not a database\n");
}

TEST_F(CliHistory, InvalidFiltersAreExitTwo) {
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--mac"), QStringLiteral("02:00")},
          QStringList{QStringLiteral("--since"), QStringLiteral("soon")},
          QStringList{QStringLiteral("extra")}}) {
        EXPECT_EQ(History(m_state.path(), arguments).status, 2)
            << arguments.join(u' ').toStdString();
    }
}

}  // namespace
