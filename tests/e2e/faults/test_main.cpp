#include <gtest/gtest.h>

#include <QCoreApplication>

// The sockets under test deliver their readiness through the Qt event loop.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
