// vemo-cli watch in the lab, in real time on a short interval: a module that stops and comes
// back, an address changed by a hand `set`, a second module taking a used address, and a plan's
// drift, missing and unplanned modules; each event once, in order, with its keys, and in the
// history; a real Prometheus scraping /metrics and node_exporter reading the metrics file.
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <fstream>
#include <regex>

#include "protocol/codec/device_info_text.h"
#include "tests/e2e/cli/cli_run.h"
#include "tools/devsim/module_identity.h"

namespace {

constexpr const char* kInterval = "2";

struct Sim {
    uint32_t seed;
    uint32_t index;
    std::string Mac() const { return FormatMac(MakeModule(index, seed).mac); }
    DeviceInfo_tag Module() const { return MakeModule(index, seed); }
};

QJsonObject Parsed(const std::string& line) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
}

std::string Key(const QJsonObject& event, const char* key) {
    return event[QLatin1String(key)].toString().toStdString();
}

// "event mac" of each line, as the order of a watch's output reads.
std::vector<std::string> EventsOf(const std::string& out) {
    std::vector<std::string> events;
    for (const std::string& line : LinesOf(out)) {
        const QJsonObject event = Parsed(line);
        std::string said = Key(event, "event") + " " + Key(event, "mac");
        for (const QJsonValue mac : event[QStringLiteral("macs")].toArray()) {
            said += ' ';
            said += mac.toString().toStdString();
        }
        events.push_back(said);
    }
    return events;
}

class CliWatchInTheLab : public CliInTheLab {
protected:
    // Waits, a cycle at a time, until the watch has said `line` (an "event mac" of EventsOf).
    bool WaitForEvent(const std::string& line, int timeoutMs = 30000) {
        QElapsedTimer clock;
        clock.start();
        while (CliRunning() && clock.elapsed() < timeoutMs) {
            const std::vector<std::string> events = EventsOf(CliOutputSoFar());
            if (std::find(events.begin(), events.end(), line) != events.end()) {
                return true;
            }
            usleep(100 * 1000);
        }
        ADD_FAILURE() << "no '" << line << "' in:\n" << CliOutputSoFar();
        return false;
    }

    void Set(const Sim& module, const std::string& ip) {
        const CliRun set = RunCli({"set", module.Mac(), "--ip", ip, "--mask", "255.255.0.0",
                                   "--gateway", "10.171.0.1", "--seconds", "2"});
        ASSERT_EQ(set.status, 0) << set.err;
    }
};

TEST_F(CliWatchInTheLab, EachChangeOfThePlantIsSaidOnceInOrderAndKeptInTheHistory) {
    ASSERT_TRUE(MakeLab(2));
    const Sim first{71, 0};   // DHCP
    const Sim second{71, 1};  // a static address
    const Sim far{72, 0};     // on the second link
    StartSimulator(1, {"--count", "2", "--seed", "71"});
    StartSimulator(2, {"--count", "1", "--seed", "72"});
    StartCli({"watch", "--interval", kInterval, "--silent-after", "2", "--json"});
    ASSERT_TRUE(WaitForEvent("appeared " + first.Mac()));
    ASSERT_TRUE(WaitForEvent("appeared " + second.Mac()));
    ASSERT_TRUE(WaitForEvent("appeared " + far.Mac()));

    m_simulators.back()->Stop();
    ASSERT_TRUE(WaitForEvent("silent " + far.Mac()));
    StartSimulator(2, {"--count", "1", "--seed", "72"});
    ASSERT_TRUE(WaitForEvent("returned " + far.Mac()));

    Set(first, "10.171.0.200");
    ASSERT_TRUE(WaitForEvent("address-changed " + first.Mac()));
    Set(second, "10.171.0.200");
    const std::string conflict = "conflict  " + std::min(first.Mac(), second.Mac()) + " " +
                                 std::max(first.Mac(), second.Mac());
    ASSERT_TRUE(WaitForEvent(conflict));

    ASSERT_TRUE(StopCli());
    const CliRun run = FinishCli();
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> events = EventsOf(run.out);
    ASSERT_GE(events.size(), 3u) << run.out;
    // The first cycle's records come in the order they answered.
    std::sort(events.begin(), events.begin() + 3);
    std::vector<std::string> appeared = {"appeared " + first.Mac(), "appeared " + second.Mac(),
                                         "appeared " + far.Mac()};
    std::sort(appeared.begin(), appeared.end());
    std::vector<std::string> expected = appeared;
    for (const std::string& line :
         {"silent " + far.Mac(), "returned " + far.Mac(), "address-changed " + first.Mac(),
          "address-changed " + second.Mac(), conflict}) {
        expected.push_back(line);
    }
    EXPECT_EQ(events, expected) << run.out;

    const std::vector<std::string> lines = LinesOf(run.out);
    // Every key on every line, in the documented order.
    const std::regex keys(
        R"(\{"time": "[0-9T:.-]+Z", "event": "[a-z-]+", "interface": "[^"]*", "mac": "[^"]*", )"
        R"("ip": "[^"]*", "name": "[^"]*", "model": "[^"]*", "version": "[^"]*", )"
        R"("field": "[^"]*", "old": "[^"]*", "new": "[^"]*", "macs": \[[^\]]*\]\})");
    for (const std::string& line : lines) {
        EXPECT_TRUE(std::regex_match(line, keys)) << line;
    }
    const QJsonObject moved = Parsed(lines[5]);
    EXPECT_EQ(Key(moved, "interface"), "lan1");
    EXPECT_EQ(Key(moved, "old"), "dhcp");
    EXPECT_EQ(Key(moved, "new"), "static 10.171.0.200 mask 255.255.0.0 gateway 10.171.0.1");
    EXPECT_EQ(Key(moved, "ip"), "10.171.0.200");
    const QJsonObject clash = Parsed(lines.back());
    EXPECT_EQ(Key(clash, "interface"), "lan1");
    EXPECT_EQ(Key(clash, "ip"), "10.171.0.200");
    EXPECT_EQ(Key(Parsed(lines[3]), "interface"), "lan2");

    std::vector<std::string> kept;
    for (const HistoryEntry& entry : UserHistory()) {
        const std::string mac = entry.mac;
        if (entry.action == "watch" &&
            (mac == first.Mac() || mac == second.Mac() || mac == far.Mac())) {
            kept.push_back(entry.result + " " + entry.mac);
        }
    }
    ASSERT_EQ(kept.size(), expected.size() + 1) << "a conflict is one entry per MAC";
    EXPECT_EQ(std::vector<std::string>(kept.begin() + 3, kept.begin() + 7),
              (std::vector<std::string>{"silent " + far.Mac(), "returned " + far.Mac(),
                                        "address-changed " + first.Mac(),
                                        "address-changed " + second.Mac()}));
}

TEST_F(CliWatchInTheLab, APlanSaysDriftMissingAndUnplannedModules) {
    ASSERT_TRUE(MakeLab(1));
    const Sim drifting{73, 1};
    const Sim stranger{73, 2};
    const std::string gone = "02:00:49:00:00:63";
    StartSimulator(1, {"--count", "3", "--seed", "73"});
    const DeviceInfo_tag kept = Sim{73, 0}.Module();
    const DeviceInfo_tag moved = drifting.Module();
    const std::string plan = m_lab->WorkDir() + "/plant.csv";
    std::ofstream(plan) << "mac,ip,mask,gateway,ipMode,name\n"
                        << FormatMac(kept.mac) << "," << FormatIp(kept.ip) << ","
                        << FormatIp(kept.mask) << "," << FormatIp(kept.gateway) << ","
                        << int{kept.ipMode} << "," << TextField(kept.name) << "\n"
                        << FormatMac(moved.mac) << ",10.171.0.99," << FormatIp(moved.mask) << ","
                        << FormatIp(moved.gateway) << ",1," << TextField(moved.name) << "\n"
                        << gone << ",10.171.0.98,255.255.0.0,10.171.0.1,1,Gone\n";
    StartCli({"watch", "--plan", plan, "--interval", kInterval, "--silent-after", "1", "--json"});
    ASSERT_TRUE(WaitForEvent("missing " + gone));
    ASSERT_TRUE(StopCli());
    const CliRun run = FinishCli();
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> events = EventsOf(run.out);
    for (const std::string& line :
         {"drift " + drifting.Mac(), "unplanned " + stranger.Mac(), "missing " + gone}) {
        EXPECT_EQ(std::count(events.begin(), events.end(), line), 1) << line << "\n" << run.out;
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "unplanned " + FormatMac(kept.mac)), 0);
    for (const std::string& line : LinesOf(run.out)) {
        const QJsonObject event = Parsed(line);
        if (Key(event, "event") == "drift") {
            EXPECT_EQ(Key(event, "field"), "ip");
            EXPECT_EQ(Key(event, "old"), "10.171.0.99");
            EXPECT_EQ(Key(event, "new"), FormatIp(moved.ip));
        }
    }
}

// What Prometheus answers for a query, one "labels => value" line per series, through promtool.
std::vector<std::string> Query(LabNetwork& lab, const std::string& expression) {
    std::string out;
    lab.Run({"pc", "promtool", "query", "instant", "http://127.0.0.1:9873", expression}, &out,
            10000);
    std::vector<std::string> series;
    for (const std::string& line : LinesOf(out)) {
        const size_t at = line.find(" @[");
        series.push_back(at == std::string::npos ? line : line.substr(0, at));
    }
    return series;
}

bool Installed(const char* program) {
    return access(program, X_OK) == 0;
}

TEST_F(CliWatchInTheLab, PrometheusScrapesTheModulesAndNodeExporterReadsTheFile) {
    if (!Installed("/usr/bin/prometheus") || !Installed("/usr/bin/prometheus-node-exporter")) {
        GTEST_SKIP() << "Debian's prometheus and prometheus-node-exporter are not installed";
    }
    ASSERT_TRUE(MakeLab(1));
    const Sim other{74, 0};
    const Sim first{75, 0};
    const Sim second{75, 1};
    StartSimulator(1, {"--count", "1", "--seed", "74"});
    StartSimulator(1, {"--count", "2", "--seed", "75"});
    const std::string work = m_lab->WorkDir();
    const std::string textfiles = work + "/textfile";
    ASSERT_EQ(mkdir(textfiles.c_str(), 0755), 0);
    StartCli({"watch", "--interval", kInterval, "--silent-after", "1", "--json", "--metrics-listen",
              "127.0.0.1:9871", "--metrics-file", textfiles + "/vemo.prom"});
    std::ofstream(work + "/prometheus.yml")
        << "global:\n  scrape_interval: 1s\n"
        << "scrape_configs:\n"
        << "  - job_name: vemo\n    static_configs:\n      - targets: ['127.0.0.1:9871']\n"
        << "  - job_name: node\n    static_configs:\n      - targets: ['127.0.0.1:9872']\n";
    ChildProcess exporter(
        m_lab->LabCommand({"pc", "/usr/bin/prometheus-node-exporter",
                           "--web.listen-address=127.0.0.1:9872", "--collector.disable-defaults",
                           "--collector.textfile", "--collector.textfile.directory=" + textfiles}),
        work + "/node-exporter.log");
    ChildProcess prometheus(
        m_lab->LabCommand({"pc", "/usr/bin/prometheus", "--config.file=" + work + "/prometheus.yml",
                           "--storage.tsdb.path=" + work + "/tsdb",
                           "--web.listen-address=127.0.0.1:9873"}),
        work + "/prometheus.log");
    const auto seriesOf = [&](const char* job, const Sim& module, const char* value) {
        return "vemo_module_up{instance=\"127.0.0.1:" +
               std::string(job[0] == 'v' ? "9871" : "9872") + "\", interface=\"lan1\", job=\"" +
               job + "\", mac=\"" + module.Mac() + "\"} => " + value;
    };
    const auto waitFor = [&](const std::string& expression, const std::vector<std::string>& want) {
        QElapsedTimer clock;
        clock.start();
        std::vector<std::string> got;
        while (clock.elapsed() < 60000) {
            got = Query(*m_lab, expression);
            std::sort(got.begin(), got.end());
            if (got == want) {
                return true;
            }
            usleep(500 * 1000);
        }
        ADD_FAILURE() << expression << " gave:\n"
                      << ::testing::PrintToString(got) << "\nnot:\n"
                      << ::testing::PrintToString(want);
        return false;
    };
    std::vector<std::string> up;
    for (const char* job : {"node", "vemo"}) {
        std::vector<std::string> ofJob = {seriesOf(job, first, "1"), seriesOf(job, second, "1"),
                                          seriesOf(job, other, "1")};
        std::sort(ofJob.begin(), ofJob.end());
        up.insert(up.end(), ofJob.begin(), ofJob.end());
    }
    std::sort(up.begin(), up.end());
    ASSERT_TRUE(waitFor("vemo_module_up", up));
    const DeviceInfo_tag shown = first.Module();
    EXPECT_TRUE(waitFor("vemo_module_info{job=\"vemo\", mac=\"" + first.Mac() + "\"}",
                        {"vemo_module_info{instance=\"127.0.0.1:9871\", interface=\"lan1\", ip=\"" +
                         FormatIp(shown.ip) + "\", job=\"vemo\", mac=\"" + first.Mac() +
                         "\", model=\"" + "模块-M1" + "\", name=\"" + TextField(shown.name) +
                         "\", version=\"" + FormatVersion(shown.version) + "\"} => 1"}));
    EXPECT_TRUE(
        waitFor("vemo_modules", {"vemo_modules{instance=\"127.0.0.1:9871\", job=\"vemo\"} => 3",
                                 "vemo_modules{instance=\"127.0.0.1:9872\", job=\"node\"} => 3"}));

    // The two modules of one simulator stop answering: both outputs say so.
    m_simulators.back()->Stop();
    std::vector<std::string> down;
    for (const char* job : {"node", "vemo"}) {
        down.push_back(seriesOf(job, first, "0"));
        down.push_back(seriesOf(job, second, "0"));
    }
    std::sort(down.begin(), down.end());
    EXPECT_TRUE(waitFor("vemo_module_up == 0", down));
    ASSERT_TRUE(StopCli());
    EXPECT_EQ(FinishCli().status, 0);
}

}  // namespace
