#include "history/history_store.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>
#include <QVariant>
#include <atomic>
#include <functional>

#include "history/history_location.h"
#include "history/history_logging.h"

namespace {

// Another writer holds the file for the few milliseconds of its entry; wait for it rather than
// lose ours.
constexpr int kBusyTimeoutMs = 5000;
constexpr int kLockedTries = 100;
constexpr unsigned long kLockedPauseMs = 20;

constexpr const char* kColumns[] = {"time_ms", "front_end",    "user",    "interface", "mac",
                                    "address", "model",        "action",  "before",    "after",
                                    "result",  "image_sha256", "campaign"};

QString NewConnectionName() {
    static std::atomic<unsigned> count{0};
    return QStringLiteral("vemo-history-%1").arg(count.fetch_add(1));
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Text(const QVariant& value) {
    return value.toString().toStdString();
}

QString ColumnList() {
    QStringList names;
    for (const char* name : kColumns) {
        names << QLatin1String(name);
    }
    return names.join(QStringLiteral(", "));
}

// SQLite's own words; Qt's generic text ("Unable to execute statement") only when it has none.
QString SqliteReason(const QSqlError& error) {
    const QString own = error.databaseText().trimmed();
    return own.isEmpty() ? error.driverText().trimmed() : own;
}

// SQLite's busy and locked codes.
bool Busy(const QSqlError& error) {
    return error.nativeErrorCode() == QLatin1String("5") ||
           error.nativeErrorCode() == QLatin1String("6");
}

// Runs the query, trying again for a while when another connection holds the file: the busy
// timeout does not cover every case, such as two programs setting up a new file at once.
bool ExecPatiently(QSqlQuery& query, const std::function<bool(QSqlQuery&)>& exec, QString& reason) {
    for (int tries = 0; tries < kLockedTries; ++tries) {
        if (exec(query)) {
            return true;
        }
        if (!Busy(query.lastError())) {
            break;
        }
        QThread::msleep(kLockedPauseMs);
    }
    reason = SqliteReason(query.lastError());
    return false;
}

bool Run(QSqlDatabase& db, const QString& statement, QString& reason) {
    QSqlQuery query(db);
    return ExecPatiently(
        query, [&statement](QSqlQuery& q) { return q.exec(statement); }, reason);
}

bool HasColumn(QSqlDatabase& db, const QString& table, const QString& column, QString& reason,
               bool& has) {
    QSqlQuery query(db);
    if (!ExecPatiently(
            query,
            [&table](QSqlQuery& q) {
                return q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
            },
            reason)) {
        return false;
    }
    has = false;
    while (query.next()) {
        has = has || query.value(1).toString() == column;
    }
    return true;
}

// A history written before campaigns were journaled gains the column; its entries belong to
// none.
bool AddCampaignColumn(QSqlDatabase& db, QString& reason) {
    bool has = false;
    if (!HasColumn(db, QStringLiteral("entries"), QStringLiteral("campaign"), reason, has)) {
        return false;
    }
    if (has || Run(db, QStringLiteral("ALTER TABLE entries ADD COLUMN campaign INTEGER"), reason)) {
        return true;
    }
    // Another program may have added it between the look and the change.
    QString again;
    return HasColumn(db, QStringLiteral("entries"), QStringLiteral("campaign"), again, has) && has;
}

// The file is made by us, for this user alone, before SQLite opens it: its journal files take
// the same permissions.
bool CreatePrivateFile(const QString& path, QString& reason) {
    QFile file(path);
    if (file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
        !file.exists()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

// Opens db and tells whether it holds the entries table yet; false, closed, with the reason,
// when it cannot be read.
bool OpenAndLook(QSqlDatabase& db, bool& hasEntries, QString& reason) {
    if (!db.open()) {
        reason = SqliteReason(db.lastError());
        return false;
    }
    QSqlQuery query(db);
    const bool looked = ExecPatiently(
        query,
        [](QSqlQuery& q) {
            return q.exec(QStringLiteral(
                "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'entries'"));
        },
        reason);
    hasEntries = looked && query.next() && query.value(0).toInt() > 0;
    query.finish();
    if (!looked) {
        db.close();
    }
    return looked;
}

bool FolderTakesFiles(const QString& path) {
    return QFileInfo(QFileInfo(path).path()).isWritable();
}

QString ImmutableUri(const QString& path) {
    return QStringLiteral("file:") +
           QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/")) +
           QStringLiteral("?immutable=1");
}

// The store's own connection, made on first use.
QSqlDatabase Connection(const QString& name, QString& reason) {
    if (!QSqlDatabase::contains(name)) {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    }
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isValid()) {
        reason = QStringLiteral("Qt's SQLite driver is missing");
    }
    return db;
}

}  // namespace

CHistoryStore::CHistoryStore(QString path, std::string frontEnd, std::string user,
                             ProblemSink onProblem)
    : m_path(std::move(path)),
      m_frontEnd(std::move(frontEnd)),
      m_user(std::move(user)),
      m_onProblem(std::move(onProblem)),
      m_connection(NewConnectionName()) {}

CHistoryStore::~CHistoryStore() {
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool CHistoryStore::Open(QString& reason) {
    if (m_open) {
        return true;
    }
    if (m_openForReading) {
        QSqlDatabase::database(m_connection, false).close();
        m_openForReading = false;
    }
    const QString folder = QFileInfo(m_path).path();
    if (!PrepareHistoryFolder(folder)) {
        reason =
            QStringLiteral("the folder %1 cannot be made, or is not this user's alone").arg(folder);
        return false;
    }
    if (!CreatePrivateFile(m_path, reason)) {
        return false;
    }
    QSqlDatabase db = Connection(m_connection, reason);
    if (!db.isValid()) {
        return false;
    }
    db.setDatabaseName(m_path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!db.open()) {
        reason = SqliteReason(db.lastError());
        return false;
    }
    // WAL lets readers and writers of both programs work at once; NORMAL keeps every committed
    // entry through a crash of the program (only a power loss may take the last ones).
    const bool ready =
        Run(db, QStringLiteral("PRAGMA journal_mode=WAL"), reason) &&
        Run(db, QStringLiteral("PRAGMA synchronous=NORMAL"), reason) &&
        Run(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS entries (id INTEGER PRIMARY KEY "
                           "AUTOINCREMENT, time_ms INTEGER NOT NULL, front_end TEXT, user TEXT, "
                           "interface TEXT, mac TEXT, address TEXT, model TEXT, action TEXT, "
                           "before TEXT, after TEXT, result TEXT, image_sha256 TEXT)"),
            reason) &&
        Run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS entries_by_mac ON entries (mac)"),
            reason) &&
        AddCampaignColumn(db, reason) &&
        Run(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS campaigns (id INTEGER PRIMARY KEY "
                           "AUTOINCREMENT, started_ms INTEGER NOT NULL, front_end TEXT, user TEXT, "
                           "image_path TEXT, image_sha256 TEXT, options TEXT, state TEXT)"),
            reason) &&
        Run(db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS campaign_targets (campaign INTEGER NOT "
                           "NULL, position INTEGER NOT NULL, interface TEXT, mac TEXT, address "
                           "TEXT, model TEXT, version TEXT, attempts INTEGER NOT NULL, result "
                           "TEXT, PRIMARY KEY (campaign, position))"),
            reason);
    if (!ready) {
        db.close();
        return false;
    }
    m_open = true;
    return true;
}

// Reading writes nothing: no folder, no database file, no journal mode, no tables (SQLite may
// still leave its shared-memory files where the folder takes them), so that a history in
// a folder or on a medium this user cannot write (an archived copy) is read as it stands.
bool CHistoryStore::OpenForReading(QString& reason) {
    if (m_open || m_openForReading) {
        return true;
    }
    QSqlDatabase db = Connection(m_connection, reason);
    if (!db.isValid()) {
        return false;
    }
    db.setDatabaseName(m_path);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_READONLY").arg(kBusyTimeoutMs));
    bool ready = OpenAndLook(db, m_hasEntries, reason);
    if (!ready && !FolderTakesFiles(m_path)) {
        // A WAL reader needs a shared-memory file beside the database; where there is no room
        // for one, nobody can write the database either, so it is read as a file that cannot
        // change.
        db.setDatabaseName(ImmutableUri(m_path));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        ready = OpenAndLook(db, m_hasEntries, reason);
    }
    m_openForReading = ready;
    return ready;
}

void CHistoryStore::SayOnce(const QString& reason) {
    qCInfo(lcHistory, "history %s not written: %s", qUtf8Printable(m_path), qUtf8Printable(reason));
    if (!m_said && m_onProblem) {
        m_said = true;
        m_onProblem(reason);
    }
}

void CHistoryStore::Write(const HistoryEntry& entry) {
    QString reason;
    if (!Open(reason)) {
        SayOnce(reason);
        return;
    }
    QSqlQuery insert(QSqlDatabase::database(m_connection, false));
    QStringList marks;
    for (size_t i = 0; i < std::size(kColumns); ++i) {
        marks << QStringLiteral("?");
    }
    insert.prepare(QStringLiteral("INSERT INTO entries (%1) VALUES (%2)")
                       .arg(ColumnList(), marks.join(QStringLiteral(", "))));
    const int64_t time = entry.timeMs != 0 ? entry.timeMs : QDateTime::currentMSecsSinceEpoch();
    insert.addBindValue(static_cast<qint64>(time));
    insert.addBindValue(Text(entry.frontEnd.empty() ? m_frontEnd : entry.frontEnd));
    insert.addBindValue(Text(entry.user.empty() ? m_user : entry.user));
    for (const std::string* text :
         {&entry.interface, &entry.mac, &entry.address, &entry.model, &entry.action, &entry.before,
          &entry.after, &entry.result, &entry.imageSha256}) {
        insert.addBindValue(Text(*text));
    }
    insert.addBindValue(entry.campaign > 0 ? QVariant(static_cast<qint64>(entry.campaign))
                                           : QVariant());
    if (!ExecPatiently(
            insert, [](QSqlQuery& q) { return q.exec(); }, reason)) {
        SayOnce(reason);
    }
}

bool CHistoryStore::Read(const HistoryFilter& filter, std::vector<HistoryEntry>& out,
                         QString& reason) {
    if (!m_open && !QFileInfo::exists(m_path)) {
        return true;  // nothing written yet; reading makes no file
    }
    if (!OpenForReading(reason)) {
        return false;
    }
    if (!m_open && !m_hasEntries) {
        return true;  // made by a writer that stopped before its first entry
    }
    QStringList conditions;
    if (filter.mac) {
        conditions << QStringLiteral("mac = ?");
    }
    if (filter.sinceMs) {
        conditions << QStringLiteral("time_ms >= ?");
    }
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    bool hasCampaigns = false;
    if (!HasColumn(db, QStringLiteral("entries"), QStringLiteral("campaign"), reason,
                   hasCampaigns)) {
        return false;
    }
    if (filter.campaign) {
        if (!hasCampaigns) {
            return true;  // written before campaigns were journaled: none of theirs
        }
        conditions << QStringLiteral("campaign = ?");
    }
    QString columns = ColumnList();
    if (!hasCampaigns) {
        columns.replace(QStringLiteral("campaign"), QStringLiteral("NULL"));
    }
    const QString where =
        conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(u" AND ");
    QSqlQuery select(db);
    select.setForwardOnly(true);
    select.prepare(QStringLiteral("SELECT %1 FROM entries%2 ORDER BY id").arg(columns, where));
    if (filter.mac) {
        select.addBindValue(Text(*filter.mac));
    }
    if (filter.sinceMs) {
        select.addBindValue(static_cast<qint64>(*filter.sinceMs));
    }
    if (filter.campaign) {
        select.addBindValue(static_cast<qint64>(*filter.campaign));
    }
    if (!select.exec()) {
        reason = SqliteReason(select.lastError());
        return false;
    }
    while (select.next()) {
        HistoryEntry entry;
        entry.timeMs = select.value(0).toLongLong();
        std::string* texts[] = {&entry.frontEnd, &entry.user,   &entry.interface,  &entry.mac,
                                &entry.address,  &entry.model,  &entry.action,     &entry.before,
                                &entry.after,    &entry.result, &entry.imageSha256};
        for (size_t i = 0; i < std::size(texts); ++i) {
            *texts[i] = Text(select.value(static_cast<int>(i + 1)));
        }
        entry.campaign = select.value(static_cast<int>(std::size(texts) + 1)).toLongLong();
        out.push_back(std::move(entry));
    }
    return true;
}

QString CHistoryStore::WritingConnection() {
    QString reason;
    if (!Open(reason)) {
        SayOnce(reason);
        return {};
    }
    return m_connection;
}

QString CHistoryStore::ReadingConnection(QString& reason) {
    if (!m_open && !QFileInfo::exists(m_path)) {
        return {};
    }
    return OpenForReading(reason) ? m_connection : QString();
}

bool CHistoryStore::ExecWriting(QSqlQuery& query) {
    QString reason;
    if (ExecReading(query, reason)) {
        return true;
    }
    SayOnce(reason);
    return false;
}

bool CHistoryStore::ExecReading(QSqlQuery& query, QString& reason) {
    return ExecPatiently(
        query, [](QSqlQuery& q) { return q.exec(); }, reason);
}
