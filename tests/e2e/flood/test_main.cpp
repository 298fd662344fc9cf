#include <gtest/gtest.h>

#include <QApplication>

// The sockets under test deliver their readiness through the Qt event loop; the discovery flood
// aims at the real main window, drawn offscreen.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
