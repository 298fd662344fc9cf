// Writes entries to a history file as a program of its own, so that tests can run several at once
// or kill one mid-stream: history_writer PATH NAME COUNT (COUNT 0: until killed). Entry i has
// after "NAME-i"; "ready" goes to standard output once the first entry is in.
// history_writer PATH campaign 0 begins a campaign of two targets instead, says "ready ID" and
// waits (a minute at most) to be killed.
#include <QCoreApplication>
#include <cstdio>
#include <string>

#include <QThread>

#include "history/campaign_journal.h"
#include "history/history_store.h"

namespace {

int RunCampaign(CHistoryStore& store) {
    CCampaignJournal journal(store);
    CampaignTarget target;
    target.interface = "lan1";
    const int64_t id =
        journal.Begin({"/images/a.bin", std::string(64, 'a'), "retry=1"}, {target, target});
    journal.Told(id, 0);
    std::printf("ready %lld\n", static_cast<long long>(id));
    std::fflush(stdout);
    for (int i = 0; i < 600; ++i) {
        QThread::msleep(100);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fputs("usage: history_writer PATH NAME COUNT\n", stderr);
        return 2;
    }
    const std::string name = argv[2];
    const long count = std::stol(argv[3]);
    bool failed = false;
    CHistoryStore store(QString::fromLocal8Bit(argv[1]), "history_writer", "tester",
                        [&failed](const QString& reason) {
                            std::fprintf(stderr, "%s\n", qUtf8Printable(reason));
                            failed = true;
                        });
    if (name == "campaign") {
        return RunCampaign(store);
    }
    for (long i = 0; count == 0 || i < count; ++i) {
        HistoryEntry entry;
        entry.mac = "02:00:00:00:00:01";
        entry.action = "set-network";
        entry.after = name + "-" + std::to_string(i);
        entry.result = "sent";
        store.Write(entry);
        if (i == 0) {
            std::puts("ready");
            std::fflush(stdout);
        }
    }
    return failed ? 1 : 0;
}
