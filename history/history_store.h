#pragma once

#include <QString>

class QSqlQuery;
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "history/history_writer.h"

// Which entries a reader wants; unset fields take every entry.
struct HistoryFilter {
    std::optional<std::string> mac;   // as the entries hold it (upper case, colons)
    std::optional<int64_t> sinceMs;   // entries at or after this UTC time
    std::optional<int64_t> campaign;  // the entries of this campaign
};

// The history database: one SQLite file that several programs write at once (the window and
// vemo-cli), each entry in a transaction of its own, so that a crash loses at most the entry it
// was writing. The file is opened on first use; a store that cannot open or write it tells its
// problem sink once and goes on without it.
class CHistoryStore : public IHistoryWriter {
public:
    using ProblemSink = std::function<void(const QString& reason)>;

    // frontEnd and user fill the entries that leave them empty.
    CHistoryStore(QString path, std::string frontEnd, std::string user, ProblemSink onProblem);
    ~CHistoryStore() override;
    CHistoryStore(const CHistoryStore&) = delete;
    CHistoryStore& operator=(const CHistoryStore&) = delete;

    void Write(const HistoryEntry& entry) override;
    // Oldest first. False, with the reason, when the database cannot be read; a database that
    // does not exist yet holds no entries.
    bool Read(const HistoryFilter& filter, std::vector<HistoryEntry>& out, QString& reason);

    const QString& Path() const { return m_path; }
    const std::string& FrontEnd() const { return m_frontEnd; }
    const std::string& User() const { return m_user; }

    // --- For the campaign journal, whose tables live in the same file.
    // The name of the store's connection, open for writing (every table made); empty, with the
    // problem said once, when it cannot be had.
    QString WritingConnection();
    // The name of the connection, open for reading; empty with the reason when the file cannot
    // be read, and empty with no reason when nothing has been written yet.
    QString ReadingConnection(QString& reason);
    // Runs a prepared query, waiting while another program holds the file; a failure is said
    // once, like an entry that cannot be written.
    bool ExecWriting(QSqlQuery& query);
    // Runs a prepared query for reading; false with the reason.
    static bool ExecReading(QSqlQuery& query, QString& reason);

private:
    bool Open(QString& reason);
    bool OpenForReading(QString& reason);
    void SayOnce(const QString& reason);

    QString m_path;
    std::string m_frontEnd;
    std::string m_user;
    ProblemSink m_onProblem;
    QString m_connection;  // this store's own connection to the file
    bool m_open = false;   // for writing, which reads too
    bool m_openForReading = false;
    bool m_hasEntries = false;  // as the read-only connection found the file
    bool m_said = false;
};
