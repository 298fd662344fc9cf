// A module whose texts would mislead a terminal or a spreadsheet, as every output format shows it.
#include <net/if.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "tests/e2e/cli/cli_run.h"
#include "tests/e2e/cli/crafted_module_sender.h"
#include "tools/testkit/crafted_module.h"

namespace {

constexpr int kMaxRunMs = 20000;

class CliOutputInTheLab : public CliInTheLab {
protected:
    // One scan of vemo-cli with the given format options while the crafted module answers.
    CliRun ScanWithCraftedModule(const std::vector<std::string>& format) {
        std::vector<std::string> arguments = {"scan", "--seconds", "1"};
        arguments.insert(arguments.end(), format.begin(), format.end());
        StartCli(arguments);
        QElapsedTimer clock;
        clock.start();
        while (CliRunning() && clock.elapsed() < kMaxRunMs) {
            m_sender->Send();
            usleep(100 * 1000);  // the pace of the replies, not a wait for anything
        }
        return FinishCli();
    }

    void SetUp() override {
        CliInTheLab::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(MakeLab(1));
        m_sender = std::make_unique<CraftedModuleSender>(*m_lab, 1, testkit::CraftedModule());
        ASSERT_TRUE(m_sender->Ready());
        const NamespaceScope inPc(m_lab->PcNamespace());
        ASSERT_TRUE(inPc.Entered());
        m_ifIndex = std::to_string(if_nametoindex("lan1"));
    }
    void TearDown() override {
        m_sender.reset();
        CliInTheLab::TearDown();
    }

    std::unique_ptr<CraftedModuleSender> m_sender;
    std::string m_ifIndex;
};

bool HoldsRawControls(const std::string& text) {
    return text.find('\x1b') != std::string::npos || text.find('\x7f') != std::string::npos;
}

void ExpectExactTexts(const QJsonObject& row) {
    EXPECT_EQ(row.value(QLatin1String("name")).toString().toStdString(), testkit::kCraftedName);
    EXPECT_EQ(row.value(QLatin1String("model")).toString(), QStringLiteral("模块中文-@x"));
    EXPECT_EQ(row.value(QLatin1String("ipMode")).toInt(-1), 2);
}

TEST_F(CliOutputInTheLab, TableShowsTheCraftedTextsAsEscapesAndNamesTheSummary) {
    const CliRun run = ScanWithCraftedModule({});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(HoldsRawControls(run.out)) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
    EXPECT_NE(run.out.find("  =Hi,\"q\"\\x0a\\x1b[2J\\x7f  模块中文-@x  1.2.10   10.0.0.5  "),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(run.out.ends_with("  2\n")) << "ipMode 2 shown as its number: " << run.out;
    EXPECT_EQ(run.err, "1 module on 1 interface\n") << "standard output is a file";
}

TEST_F(CliOutputInTheLab, CsvEscapesQuotesAndKeepsTheNameFromBecomingAFormula) {
    const CliRun run = ScanWithCraftedModule({"--csv", "--quiet"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "interface,ifIndex,mac,name,model,version,ip,mask,gateway,ipMode\r\n"
              "lan1," +
                  m_ifIndex +
                  ",02:C0:FF:EE:00:01,\"'=Hi,\"\"q\"\"\\x0a\\x1b[2J\\x7f\",模块中文-@x,1.2.10,"
                  "10.0.0.5,255.255.255.0,10.0.0.1,2\r\n");
    EXPECT_EQ(run.err, "") << "--quiet leaves only the data";
}

TEST_F(CliOutputInTheLab, JsonAndJsonLinesHoldTheCraftedTextsExactly) {
    const CliRun json = ScanWithCraftedModule({"--json"});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_FALSE(HoldsRawControls(json.out)) << json.out;
    QJsonParseError error;
    const QJsonArray rows =
        QJsonDocument::fromJson(QByteArray::fromStdString(json.out), &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out;
    ASSERT_EQ(rows.size(), 1) << json.out;
    ExpectExactTexts(rows[0].toObject());

    const CliRun lines = ScanWithCraftedModule({"--jsonl"});
    ASSERT_EQ(lines.status, 0) << lines.err;
    EXPECT_FALSE(HoldsRawControls(lines.out)) << lines.out;
    ASSERT_EQ(std::count(lines.out.begin(), lines.out.end(), '\n'), 1) << lines.out;
    const QJsonDocument line =
        QJsonDocument::fromJson(QByteArray::fromStdString(lines.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << lines.out;
    ExpectExactTexts(line.object());
    EXPECT_EQ(line.object(), rows[0].toObject()) << "the same object in both formats";
}

}  // namespace
