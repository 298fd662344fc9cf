#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/instance/instance_lock.h"
#include "platform/instance/private_folder_linux.h"

namespace {

mode_t ModeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

TEST(InstanceLock, TheDisplayNamesTheFiles) {
    EXPECT_EQ(DisplayKey(":0", ""), QStringLiteral("x11-_0"));
    EXPECT_EQ(DisplayKey("localhost:10.0", ""), QStringLiteral("x11-localhost_10.0"));
    EXPECT_EQ(DisplayKey(":0", "wayland-1"), QStringLiteral("wayland-wayland-1"));
    EXPECT_EQ(DisplayKey("../../etc", ""), QStringLiteral("x11-.._.._etc")) << "no folder steps";
    EXPECT_EQ(DisplayKey("", ""), QStringLiteral("no-display"));
}

TEST(InstanceLock, TheRuntimeDirectoryIsUsedWhenThereIsOne) {
    EXPECT_EQ(InstanceDirectory("/run/user/1000", QStringLiteral("/home/someone")),
              QStringLiteral("/run/user/1000"));
}

TEST(InstanceLock, WithoutARuntimeDirectoryAPrivateFolderInTheHomeIsMade) {
    QTemporaryDir home;
    const QString folder = InstanceDirectory({}, home.path());
    EXPECT_EQ(folder, home.filePath(QStringLiteral(".cache/vemo")));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(InstanceDirectory({}, home.path()), folder) << "found again by the next copy";
    EXPECT_TRUE(InstanceDirectory({}, QString()).isEmpty()) << "no home: no folder";
}

// Folders another user could have prepared, or could write into, are refused.
TEST(InstanceLock, AFolderThatIsNotTheUsersOwnAloneIsRefused) {
    QTemporaryDir scratch;
    const QString privateFolder = scratch.filePath(QStringLiteral("private"));
    ASSERT_TRUE(EnsurePrivateDirectory(privateFolder));

    const QString link = scratch.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(privateFolder, link));
    EXPECT_FALSE(EnsurePrivateDirectory(link)) << "a symbolic link";

    const QString shared = scratch.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(chmod(QFile::encodeName(shared).constData(), 0777), 0);
    EXPECT_FALSE(EnsurePrivateDirectory(shared)) << "writable by others";

    const QString file = scratch.filePath(QStringLiteral("file"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    EXPECT_FALSE(EnsurePrivateDirectory(file)) << "not a directory";

    if (getuid() == 0) {
        const QString foreign = scratch.filePath(QStringLiteral("foreign"));
        ASSERT_TRUE(EnsurePrivateDirectory(foreign));
        ASSERT_EQ(chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_FALSE(EnsurePrivateDirectory(foreign)) << "owned by another user";
    }
}

// The paths come from the environment; each case sets what it needs and puts it back.
class InstancePaths : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qunsetenv("WAYLAND_DISPLAY");
    }
    void TearDown() override {
        for (const Saved& s : saved) {
            if (s.set) {
                qputenv(s.name, s.value);
            } else {
                qunsetenv(s.name);
            }
        }
    }

    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    static constexpr const char* kNames[] = {"XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"};
    std::vector<Saved> saved;
    QTemporaryDir runtime;
};

TEST_F(InstancePaths, CopiesOnTwoDisplaysTakeTwoLocks) {
    const QString title = QStringLiteral("网络模块搜索与编程");
    qputenv("DISPLAY", ":91");
    const QString lock91 = InstanceLockPath(title);
    const QString socket91 = InstanceSocketPath(title);
    qputenv("DISPLAY", ":92");
    const QString lock92 = InstanceLockPath(title);
    EXPECT_TRUE(lock91.startsWith(runtime.path() + QLatin1Char('/'))) << lock91.toStdString();
    EXPECT_NE(lock91, lock92);
    EXPECT_NE(lock91, socket91);

    int first = -1;
    int second = -1;
    int again = -1;
    ASSERT_EQ(AcquireInstanceLock(lock91, first), LockResult::Acquired);
    EXPECT_EQ(AcquireInstanceLock(lock92, second), LockResult::Acquired);
    EXPECT_EQ(AcquireInstanceLock(lock91, again), LockResult::HeldByAnotherCopy);
    close(first);
    close(second);
}

TEST(InstanceLock, ASecondHolderIsRefusedUntilTheFirstDescriptorCloses) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("网络模块搜索与编程.lock"));
    int first = -1;
    ASSERT_EQ(AcquireInstanceLock(path, first), LockResult::Acquired);
    int second = -1;
    EXPECT_EQ(AcquireInstanceLock(path, second), LockResult::HeldByAnotherCopy);
    close(first);  // what the kernel does when a copy ends, however it ends
    EXPECT_EQ(AcquireInstanceLock(path, second), LockResult::Acquired);
    close(second);
}

TEST(InstanceLock, ASymbolicLinkInPlaceOfTheFileIsNotFollowed) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    const QString path = dir.filePath(QStringLiteral("planted.lock"));
    ASSERT_EQ(symlink(target.toLocal8Bit().constData(), path.toLocal8Bit().constData()), 0);
    int fd = -1;
    EXPECT_EQ(AcquireInstanceLock(path, fd), LockResult::Failed);
    EXPECT_FALSE(QFile::exists(target));
}

}  // namespace
