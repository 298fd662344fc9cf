#include "history/history_store.h"

// A build whose Qt lacks the SQL module: nothing can be kept, and the first write says so.
namespace {
const QString kNoDatabase = QStringLiteral("this build of vemo has no SQLite support");
}  // namespace

CHistoryStore::CHistoryStore(QString path, std::string frontEnd, std::string user,
                             ProblemSink onProblem)
    : m_path(std::move(path)),
      m_frontEnd(std::move(frontEnd)),
      m_user(std::move(user)),
      m_onProblem(std::move(onProblem)) {}

CHistoryStore::~CHistoryStore() = default;

bool CHistoryStore::Open(QString& reason) {
    reason = kNoDatabase;
    return false;
}

void CHistoryStore::SayOnce(const QString& reason) {
    if (!m_said && m_onProblem) {
        m_said = true;
        m_onProblem(reason);
    }
}

void CHistoryStore::Write(const HistoryEntry&) {
    QString reason;
    Open(reason);
    SayOnce(reason);
}

bool CHistoryStore::Read(const HistoryFilter&, std::vector<HistoryEntry>&, QString& reason) {
    return Open(reason);
}
