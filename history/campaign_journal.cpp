#include "history/campaign_journal.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <map>

#include "history/history_store.h"

namespace {

// A position or an attempt count the journal holds cannot be beyond what a campaign has; a
// stored value out of range reads as none.
constexpr int64_t kMaxStoredCount = 0xFFFFFFFFLL;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Utf8(const QVariant& value) {
    return value.toString().toStdString();
}

QSqlQuery Prepared(const QString& connection, const QString& statement) {
    QSqlQuery query(QSqlDatabase::database(connection, false));
    query.prepare(statement);
    return query;
}

// A history that no campaign was written to yet (or one written before campaigns were
// journaled) has no campaign tables.
bool HasCampaigns(const QString& connection, bool& has, QString& reason) {
    QSqlQuery query = Prepared(connection, QStringLiteral("SELECT count(*) FROM sqlite_master "
                                                          "WHERE type = 'table' AND name IN "
                                                          "('campaigns', 'campaign_targets')"));
    if (!CHistoryStore::ExecReading(query, reason)) {
        return false;
    }
    has = query.next() && query.value(0).toInt() == 2;
    return true;
}

}  // namespace

CCampaignJournal::CCampaignJournal(CHistoryStore& store)
    : m_store(store), m_owner(CampaignLockPath(store.Path())) {}

int64_t CCampaignJournal::Begin(const CampaignStart& start,
                                const std::vector<CampaignTarget>& targets) {
    const QString connection = m_store.WritingConnection();
    if (connection.isEmpty()) {
        return 0;
    }
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.transaction()) {
        return 0;
    }
    QSqlQuery campaign = Prepared(
        connection, QStringLiteral("INSERT INTO campaigns (started_ms, front_end, user, "
                                   "image_path, image_sha256, options, state) VALUES (?, ?, ?, "
                                   "?, ?, ?, ?)"));
    campaign.addBindValue(static_cast<qint64>(QDateTime::currentMSecsSinceEpoch()));
    campaign.addBindValue(Text(m_store.FrontEnd()));
    campaign.addBindValue(Text(m_store.User()));
    campaign.addBindValue(Text(start.imagePath));
    campaign.addBindValue(Text(start.imageSha256));
    campaign.addBindValue(Text(start.options));
    campaign.addBindValue(QLatin1String(CampaignStateName(CampaignState::Running)));
    if (!m_store.ExecWriting(campaign)) {
        db.rollback();
        return 0;
    }
    const int64_t id = campaign.lastInsertId().toLongLong();
    // Held before anyone can read it as running, so that it never reads interrupted meanwhile.
    if (id <= 0 || !m_owner.Hold(id)) {
        db.rollback();
        return 0;
    }
    QSqlQuery target = Prepared(
        connection, QStringLiteral("INSERT INTO campaign_targets (campaign, position, interface, "
                                   "mac, address, model, version, attempts, result) VALUES (?, ?, "
                                   "?, ?, ?, ?, ?, ?, ?)"));
    for (size_t position = 0; position < targets.size(); ++position) {
        const CampaignTarget& row = targets[position];
        target.addBindValue(static_cast<qint64>(id));
        target.addBindValue(static_cast<qint64>(position));
        for (const std::string* text :
             {&row.interface, &row.mac, &row.address, &row.model, &row.version}) {
            target.addBindValue(Text(*text));
        }
        target.addBindValue(static_cast<qint64>(row.attempts));
        target.addBindValue(Text(row.result));
        if (!m_store.ExecWriting(target)) {
            db.rollback();
            m_owner.Release(id);
            return 0;
        }
    }
    if (!db.commit()) {
        m_owner.Release(id);
        return 0;
    }
    return id;
}

bool CCampaignJournal::TakeUp(int64_t id, QString& reason) {
    if (!m_owner.Hold(id)) {
        reason = QStringLiteral("campaign %1 is running in another process").arg(id);
        return false;
    }
    const QString connection = m_store.WritingConnection();
    QSqlQuery state =
        Prepared(connection, QStringLiteral("UPDATE campaigns SET state = ? WHERE id = ?"));
    state.addBindValue(QLatin1String(CampaignStateName(CampaignState::Running)));
    state.addBindValue(static_cast<qint64>(id));
    if (connection.isEmpty() || !m_store.ExecWriting(state) || state.numRowsAffected() != 1) {
        m_owner.Release(id);
        reason = QStringLiteral("campaign %1 cannot be written to the history").arg(id);
        return false;
    }
    return true;
}

void CCampaignJournal::Told(int64_t id, size_t position) {
    const QString connection = id > 0 ? m_store.WritingConnection() : QString();
    if (connection.isEmpty()) {
        return;
    }
    QSqlQuery told = Prepared(
        connection, QStringLiteral("UPDATE campaign_targets SET attempts = attempts + 1, result = "
                                   "? WHERE campaign = ? AND position = ?"));
    told.addBindValue(QLatin1String(kCampaignTargetTold.data(), kCampaignTargetTold.size()));
    told.addBindValue(static_cast<qint64>(id));
    told.addBindValue(static_cast<qint64>(position));
    m_store.ExecWriting(told);
}

void CCampaignJournal::Ended(int64_t id, size_t position, const std::string& result) {
    const QString connection = id > 0 ? m_store.WritingConnection() : QString();
    if (connection.isEmpty()) {
        return;
    }
    QSqlQuery ended = Prepared(connection, QStringLiteral("UPDATE campaign_targets SET result = "
                                                          "? WHERE campaign = ? AND position = ?"));
    ended.addBindValue(Text(result));
    ended.addBindValue(static_cast<qint64>(id));
    ended.addBindValue(static_cast<qint64>(position));
    m_store.ExecWriting(ended);
}

void CCampaignJournal::SetState(int64_t id, CampaignState state) {
    const QString connection = id > 0 ? m_store.WritingConnection() : QString();
    if (!connection.isEmpty()) {
        QSqlQuery update =
            Prepared(connection, QStringLiteral("UPDATE campaigns SET state = ? WHERE id = ?"));
        update.addBindValue(QLatin1String(CampaignStateName(state)));
        update.addBindValue(static_cast<qint64>(id));
        m_store.ExecWriting(update);
    }
    if (state != CampaignState::Running) {
        m_owner.Release(id);
    }
}

bool CCampaignJournal::List(std::vector<CampaignSummary>& out, QString& reason) {
    const QString connection = m_store.ReadingConnection(reason);
    if (connection.isEmpty()) {
        return reason.isEmpty();
    }
    return ReadSummaries(connection, 0, out, reason);
}

bool CCampaignJournal::ReadSummaries(const QString& connection, int64_t onlyId,
                                     std::vector<CampaignSummary>& out, QString& reason) {
    bool has = false;
    if (!HasCampaigns(connection, has, reason) || !has) {
        return reason.isEmpty();
    }
    const QString where = onlyId > 0 ? QStringLiteral(" WHERE id = ?") : QString();
    QSqlQuery campaigns = Prepared(
        connection, QStringLiteral("SELECT id, started_ms, front_end, user, image_path, "
                                   "image_sha256, options, state FROM campaigns%1 ORDER BY id DESC")
                        .arg(where));
    if (onlyId > 0) {
        campaigns.addBindValue(static_cast<qint64>(onlyId));
    }
    campaigns.setForwardOnly(true);
    if (!CHistoryStore::ExecReading(campaigns, reason)) {
        return false;
    }
    std::map<int64_t, size_t> byId;
    while (campaigns.next()) {
        const int64_t id = campaigns.value(0).toLongLong();
        CampaignSummary summary;
        if (!DecodeCampaignRow(id, campaigns.value(1).toLongLong(), Utf8(campaigns.value(2)),
                               Utf8(campaigns.value(3)), Utf8(campaigns.value(4)),
                               Utf8(campaigns.value(5)), Utf8(campaigns.value(6)),
                               Utf8(campaigns.value(7)), m_owner.Held(id), summary) ||
            byId.count(id) > 0) {
            continue;
        }
        byId[id] = out.size();
        out.push_back(std::move(summary));
    }
    QSqlQuery counts = Prepared(
        connection, QStringLiteral("SELECT campaign, result, count(*) FROM campaign_targets%1 "
                                   "GROUP BY campaign, result")
                        .arg(onlyId > 0 ? QStringLiteral(" WHERE campaign = ?") : QString()));
    if (onlyId > 0) {
        counts.addBindValue(static_cast<qint64>(onlyId));
    }
    counts.setForwardOnly(true);
    if (!CHistoryStore::ExecReading(counts, reason)) {
        return false;
    }
    while (counts.next()) {
        const auto found = byId.find(counts.value(0).toLongLong());
        const int64_t number = counts.value(2).toLongLong();
        if (found != byId.end() && number > 0 && number <= kMaxStoredCount) {
            CountCampaignTargets(Utf8(counts.value(1)), static_cast<size_t>(number),
                                 out[found->second]);
        }
    }
    return true;
}

bool CCampaignJournal::Load(int64_t id, CampaignSummary& summary,
                            std::vector<CampaignTarget>& targets, QString& reason) {
    const QString connection = m_store.ReadingConnection(reason);
    std::vector<CampaignSummary> found;
    if (connection.isEmpty() || !ReadSummaries(connection, id, found, reason)) {
        return false;
    }
    if (found.empty()) {
        reason = QStringLiteral("there is no campaign %1").arg(id);
        return false;
    }
    summary = std::move(found.front());
    QSqlQuery rows = Prepared(
        connection, QStringLiteral("SELECT position, interface, mac, address, model, version, "
                                   "attempts, result FROM campaign_targets WHERE campaign = ? "
                                   "ORDER BY position"));
    rows.addBindValue(static_cast<qint64>(id));
    rows.setForwardOnly(true);
    if (!CHistoryStore::ExecReading(rows, reason)) {
        return false;
    }
    targets.clear();
    while (rows.next()) {
        // Positions are written 0, 1, 2, ...: a gap or a repeat is not a campaign we wrote.
        if (rows.value(0).toLongLong() != static_cast<int64_t>(targets.size())) {
            reason = QStringLiteral("campaign %1's targets are damaged").arg(id);
            return false;
        }
        CampaignTarget target;
        std::string* texts[] = {&target.interface, &target.mac, &target.address, &target.model,
                                &target.version};
        for (size_t i = 0; i < std::size(texts); ++i) {
            *texts[i] = Utf8(rows.value(static_cast<int>(i + 1)));
        }
        const int64_t attempts = rows.value(6).toLongLong();
        target.attempts =
            attempts > 0 && attempts <= kMaxStoredCount ? static_cast<uint32_t>(attempts) : 0;
        target.result = Utf8(rows.value(7));
        targets.push_back(std::move(target));
    }
    return true;
}
