#include <windows.h>

#include "platform/instance/instance_lock.h"

// Both names live in the login session's namespace: another user's session has its own copy.
QString InstanceLockPath(const QString& title) {
    return QStringLiteral("Local\\") + title;
}

// QLocalServer makes this a named pipe, \\.\pipe\<name>; pipes have no session namespace, so
// the user's name keeps two sessions' copies apart.
QString InstanceSocketPath(const QString& title) {
    return title + QLatin1Char('-') + qEnvironmentVariable("USERNAME");
}

LockResult AcquireInstanceLock(const QString& path, int& descriptor) {
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, reinterpret_cast<LPCWSTR>(path.utf16()));
    if (mutex == nullptr) {
        return LockResult::Failed;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return LockResult::HeldByAnotherCopy;
    }
    // Handles keep their value in 32 bits, which is what the caller holds.
    descriptor = HandleToLong(mutex);
    return LockResult::Acquired;
}
