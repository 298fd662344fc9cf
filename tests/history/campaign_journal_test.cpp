// The campaign journal: what a campaign wrote down, how it reads back, and what a process that
// died leaves behind.
#include "history/campaign_journal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "history/history_store.h"
#include "tools/lab/child_process.h"

namespace {

class CampaignJournal : public testing::Test {
protected:
    QString Path() const { return m_dir.path() + QStringLiteral("/vemo/history.sqlite"); }

    std::vector<CampaignSummary> List() {
        std::vector<CampaignSummary> campaigns;
        QString reason;
        EXPECT_TRUE(m_journal.List(campaigns, reason)) << reason.toStdString();
        return campaigns;
    }

    // Runs one statement on the file behind the journal's back, as a damaged file would read.
    void Damage(const QString& statement) {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
            db.setDatabaseName(Path());
            ASSERT_TRUE(db.open());
            QSqlQuery query(db);
            ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    }

    QTemporaryDir m_dir;
    std::vector<QString> problems;
    CHistoryStore m_store{Path(), "vemo-cli", "operator",
                          [this](const QString& reason) { problems.push_back(reason); }};
    CCampaignJournal m_journal{m_store};
};

std::vector<CampaignTarget> Targets(size_t count) {
    std::vector<CampaignTarget> targets;
    for (size_t i = 0; i < count; ++i) {
        targets.push_back(
            {"lan1", "02:00:00:00:00:0" + std::to_string(i), "10.0.0.5", "VM100", "1.2.3"});
    }
    return targets;
}

TEST_F(CampaignJournal, ACampaignIsWrittenBeforeItActsAndEachStepAfter) {
    EXPECT_TRUE(List().empty()) << "nothing written yet";
    const int64_t first =
        m_journal.Begin({"/images/a.bin", std::string(64, 'a'), "max-parallel=2"}, Targets(3));
    const int64_t second = m_journal.Begin({"/images/b.bin", std::string(64, 'b'), ""}, Targets(1));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    m_journal.Told(first, 0);
    m_journal.Ended(first, 0, "timeout");
    m_journal.Told(first, 0);
    m_journal.Ended(first, 0, "updated");
    m_journal.Told(first, 1);  // and then the process stops
    m_journal.SetState(second, CampaignState::Done);

    const auto campaigns = List();
    ASSERT_EQ(campaigns.size(), 2u);
    EXPECT_EQ(campaigns[0].id, second) << "newest first";
    EXPECT_EQ(campaigns[0].state, CampaignState::Done);
    const CampaignSummary& running = campaigns[1];
    EXPECT_EQ(running.state, CampaignState::Running) << "this process holds it";
    EXPECT_EQ(running.frontEnd, "vemo-cli");
    EXPECT_EQ(running.user, "operator");
    EXPECT_EQ(running.start.imagePath, "/images/a.bin");
    EXPECT_EQ(running.start.imageSha256, std::string(64, 'a'));
    EXPECT_EQ(running.start.options, "max-parallel=2");
    using Counts = std::vector<std::pair<std::string, size_t>>;
    EXPECT_EQ(running.counts, (Counts{{"pending", 1}, {"told", 1}, {"updated", 1}}));
    EXPECT_EQ(running.unsettled, 2u);

    CampaignSummary summary;
    std::vector<CampaignTarget> targets;
    QString reason;
    ASSERT_TRUE(m_journal.Load(first, summary, targets, reason)) << reason.toStdString();
    ASSERT_EQ(targets.size(), 3u);
    EXPECT_EQ(targets[0].attempts, 2u) << "every telling counts";
    EXPECT_EQ(targets[0].result, "updated");
    EXPECT_EQ(targets[1].result, "told");
    EXPECT_EQ(targets[2], Targets(3)[2]);
    EXPECT_FALSE(m_journal.Load(99, summary, targets, reason));
    EXPECT_EQ(reason, QStringLiteral("there is no campaign 99"));
    m_journal.SetState(first, CampaignState::Paused);
    EXPECT_EQ(List()[1].state, CampaignState::Paused);
    EXPECT_TRUE(problems.empty());
}

// The journal says running; whether it is, only a live process holding it can say.
TEST_F(CampaignJournal, ACampaignWhoseProcessWasKilledReadsInterruptedAndCanBeTakenUp) {
    const std::string said = m_dir.path().toStdString() + "/writer.out";
    ChildProcess writer({HISTORY_WRITER_PATH, Path().toStdString(), "campaign", "0"}, said);
    QElapsedTimer clock;
    clock.start();
    std::string line;
    while (line.rfind("ready ", 0) != 0 && clock.elapsed() < 30000) {
        usleep(10 * 1000);
        std::ifstream in(said);
        std::getline(in, line);
    }
    ASSERT_EQ(line.rfind("ready ", 0), 0u) << line;
    const int64_t id = std::stoll(line.substr(6));
    ASSERT_EQ(List().size(), 1u);
    EXPECT_EQ(List()[0].state, CampaignState::Running);
    QString reason;
    EXPECT_FALSE(m_journal.TakeUp(id, reason)) << "its process still runs it";
    EXPECT_EQ(reason, QStringLiteral("campaign %1 is running in another process").arg(id));

    kill(writer.Pid(), SIGKILL);
    EXPECT_EQ(writer.Wait(10000), 128 + SIGKILL);
    EXPECT_EQ(List()[0].state, CampaignState::Interrupted);
    ASSERT_TRUE(m_journal.TakeUp(id, reason)) << reason.toStdString();
    EXPECT_EQ(List()[0].state, CampaignState::Running);
    m_journal.SetState(id, CampaignState::Aborted);
    EXPECT_EQ(List()[0].state, CampaignState::Aborted);
}

TEST_F(CampaignJournal, AJournalThatWasTamperedWithReadsOnlyWhatItCanBe) {
    const int64_t good = m_journal.Begin({"/a.bin", "", ""}, Targets(2));
    const int64_t bad = m_journal.Begin({"/b.bin", "", ""}, Targets(2));
    ASSERT_GT(bad, good);
    m_journal.SetState(good, CampaignState::Paused);
    Damage(QStringLiteral("UPDATE campaign_targets SET result = '\"}x' WHERE campaign = %1 AND "
                          "position = 0")
               .arg(good));
    Damage(QStringLiteral("UPDATE campaigns SET state = 'interrupted' WHERE id = %1").arg(bad));
    const auto campaigns = List();
    ASSERT_EQ(campaigns.size(), 1u) << "a state that is never written is no campaign of ours";
    EXPECT_EQ(campaigns[0].counts,
              (std::vector<std::pair<std::string, size_t>>{{"pending", 1}, {"unknown", 1}}));

    Damage(QStringLiteral("UPDATE campaign_targets SET position = 5 WHERE campaign = %1 AND "
                          "position = 1")
               .arg(good));
    CampaignSummary summary;
    std::vector<CampaignTarget> targets;
    QString reason;
    EXPECT_FALSE(m_journal.Load(good, summary, targets, reason));
    EXPECT_EQ(reason, QStringLiteral("campaign %1's targets are damaged").arg(good));
}

// An update's entries carry their campaign, and a reader can ask for one campaign's alone; a
// history from before campaigns gains the column and keeps its entries.
TEST_F(CampaignJournal, EntriesNameTheirCampaign) {
    HistoryEntry entry;
    entry.mac = "02:00:00:00:00:01";
    entry.result = "updated";
    m_store.Write(entry);
    entry.campaign = 4;
    m_store.Write(entry);
    std::vector<HistoryEntry> entries;
    QString reason;
    HistoryFilter ofFour;
    ofFour.campaign = 4;
    ASSERT_TRUE(m_store.Read(ofFour, entries, reason)) << reason.toStdString();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].campaign, 4);
    entries.clear();
    ASSERT_TRUE(m_store.Read({}, entries, reason));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].campaign, 0);
}

}  // namespace
