#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "tests/support/modal_helpers.h"

namespace {
// A watcher left behind by a test that failed early would act on the next test's windows.
class WatcherCleanup : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { CancelPendingWatchers(); }
};
}  // namespace

// Sockets deliver their readiness and dialogs run through the Qt event loop; windows are drawn
// offscreen unless a platform is named (the listing run during test discovery has no display).
// The history goes to a folder of the run's own.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // What the tests and the programs they start write to the history and the settings stays
    // out of the user's.
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(state.path()));
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new WatcherCleanup);
    return RUN_ALL_TESTS();
}
