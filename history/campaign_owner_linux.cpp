#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "history/campaign_owner.h"

struct CCampaignOwner::Handle {
    int fd = -1;
};

namespace {

// Open-file-description locks belong to the descriptor, not the process: closing another
// descriptor of the same file (the reader's, say) never drops them.
bool LockByte(int fd, int command, short type, int64_t campaign, struct flock* out = nullptr) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(campaign);
    lock.l_len = 1;
    const bool done = fcntl(fd, command, &lock) == 0;
    if (out != nullptr) {
        *out = lock;
    }
    return done;
}

}  // namespace

QString CampaignLockPath(const QString& historyPath) {
    return QFileInfo(historyPath).path() + QStringLiteral("/campaigns.lock");
}

CCampaignOwner::CCampaignOwner(QString lockPath) : m_path(std::move(lockPath)) {}

CCampaignOwner::~CCampaignOwner() {
    if (m_handle && m_handle->fd >= 0) {
        close(m_handle->fd);
    }
}

bool CCampaignOwner::Hold(int64_t campaign) {
    if (campaign <= 0) {
        return false;
    }
    if (!m_handle) {
        const int fd = open(QFile::encodeName(m_path).constData(),
                            O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            return false;
        }
        m_handle = std::make_unique<Handle>(Handle{fd});
    }
    return LockByte(m_handle->fd, F_OFD_SETLK, F_WRLCK, campaign);
}

void CCampaignOwner::Release(int64_t campaign) {
    if (m_handle && campaign > 0) {
        LockByte(m_handle->fd, F_OFD_SETLK, F_UNLCK, campaign);
    }
}

bool CCampaignOwner::Held(int64_t campaign) const {
    if (campaign <= 0) {
        return false;
    }
    // The descriptor that holds our own campaigns sees them as free; ask through another one.
    const int fd = open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct flock found {};
    const bool asked = LockByte(fd, F_OFD_GETLK, F_WRLCK, campaign, &found);
    close(fd);
    return asked && found.l_type != F_UNLCK;
}
