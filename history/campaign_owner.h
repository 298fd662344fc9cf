#pragma once

#include <QString>
#include <cstdint>
#include <memory>

// Which campaigns a live process is running. The process that runs a campaign holds a lock on
// one byte of a file beside the history (the byte at the campaign's id); the system drops it when
// the process ends, however it ends, so a campaign whose process was killed or lost with the
// machine is seen as not held. OFD locks on Linux, LockFileEx on Windows.
class CCampaignOwner {
public:
    explicit CCampaignOwner(QString lockPath);
    ~CCampaignOwner();
    CCampaignOwner(const CCampaignOwner&) = delete;
    CCampaignOwner& operator=(const CCampaignOwner&) = delete;

    // Holds the campaign's byte for this process; false when another process holds it or the
    // file cannot be had.
    bool Hold(int64_t campaign);
    void Release(int64_t campaign);
    // Whether a live process, this one included, holds the campaign's byte. A file that is
    // missing or cannot be read holds nothing.
    bool Held(int64_t campaign) const;

private:
    struct Handle;
    QString m_path;
    std::unique_ptr<Handle> m_handle;  // open once this process holds a campaign
};

// The lock file of the history at historyPath.
QString CampaignLockPath(const QString& historyPath);
