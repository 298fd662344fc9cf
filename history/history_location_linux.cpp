#include <pwd.h>
#include <unistd.h>

#include <QFile>

#include "history/history_location.h"
#include "platform/instance/private_folder_linux.h"

namespace {

// The account's own entry, not $HOME or $USER, which sudo may leave naming the caller.
const passwd* Account() {
    return getpwuid(getuid());
}

}  // namespace

QString HistoryPath() {
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.startsWith(QLatin1Char('/'))) {
        const passwd* account = Account();
        const QString home = account != nullptr && account->pw_dir != nullptr
                                 ? QFile::decodeName(account->pw_dir)
                                 : qEnvironmentVariable("HOME");
        state = home + QStringLiteral("/.local/state");
    }
    return state + QStringLiteral("/vemo/history.sqlite");
}

std::string HistoryUserName() {
    const passwd* account = Account();
    return account != nullptr && account->pw_name != nullptr ? std::string(account->pw_name)
                                                             : std::to_string(getuid());
}

bool PrepareHistoryFolder(const QString& folder) {
    return EnsurePrivateDirectory(folder);
}
