/*
 * Tests the lock that keeps a second copy of the program from running, using a real named mutex of
 * Windows.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/instance/instance_lock.h"

namespace {

TEST(InstanceLock, SecondTakerFindsItHeldUntilTheFirstLetsGo) {
    // The process id keeps test runs at the same time from meeting each other's lock.
    const QString path =
        InstanceLockPath(QStringLiteral("vemo-test-%1").arg(GetCurrentProcessId()));
    EXPECT_TRUE(path.startsWith(QStringLiteral("Local\\"))) << "the session's namespace";
    int first = -1;
    ASSERT_EQ(AcquireInstanceLock(path, first), LockResult::Acquired);
    int second = -1;
    EXPECT_EQ(AcquireInstanceLock(path, second), LockResult::HeldByAnotherCopy);
    // A refused attempt leaves the caller's handle untouched.
    EXPECT_EQ(second, -1);
    // With its last handle closed the mutex ceases to exist, so the name can be taken again.
    CloseHandle(LongToHandle(first));
    EXPECT_EQ(AcquireInstanceLock(path, second), LockResult::Acquired);
    CloseHandle(LongToHandle(second));
}

TEST(InstanceLock, AnUnusableNameFails) {
    int handle = -1;
    // A backslash past the namespace prefix is not allowed in a mutex name.
    EXPECT_EQ(AcquireInstanceLock(QStringLiteral("Local\\a\\b"), handle), LockResult::Failed);
}

}  // namespace
