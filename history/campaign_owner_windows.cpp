#include <windows.h>

#include <QFileInfo>

#include "history/campaign_owner.h"

struct CCampaignOwner::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

OVERLAPPED At(int64_t campaign) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<uint64_t>(campaign) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(campaign) >> 32);
    return at;
}

HANDLE OpenLockFile(const QString& path, DWORD disposition) {
    return CreateFileW(reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool LockByte(HANDLE file, int64_t campaign) {
    OVERLAPPED at = At(campaign);
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
}

void UnlockByte(HANDLE file, int64_t campaign) {
    OVERLAPPED at = At(campaign);
    UnlockFileEx(file, 0, 1, 0, &at);
}

}  // namespace

QString CampaignLockPath(const QString& historyPath) {
    return QFileInfo(historyPath).path() + QStringLiteral("/campaigns.lock");
}

CCampaignOwner::CCampaignOwner(QString lockPath) : m_path(std::move(lockPath)) {}

CCampaignOwner::~CCampaignOwner() {
    if (m_handle && m_handle->file != INVALID_HANDLE_VALUE) {
        CloseHandle(m_handle->file);
    }
}

bool CCampaignOwner::Hold(int64_t campaign) {
    if (campaign <= 0) {
        return false;
    }
    if (!m_handle) {
        const HANDLE file = OpenLockFile(m_path, OPEN_ALWAYS);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        m_handle = std::make_unique<Handle>(Handle{file});
    }
    return LockByte(m_handle->file, campaign);
}

void CCampaignOwner::Release(int64_t campaign) {
    if (m_handle && campaign > 0) {
        UnlockByte(m_handle->file, campaign);
    }
}

// Windows locks are not re-entrant per handle: a second handle that can take the byte finds it
// free, and gives it back at once.
bool CCampaignOwner::Held(int64_t campaign) const {
    if (campaign <= 0) {
        return false;
    }
    const HANDLE file = OpenLockFile(m_path, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool free = LockByte(file, campaign);
    if (free) {
        UnlockByte(file, campaign);
    }
    CloseHandle(file);
    return !free;
}
