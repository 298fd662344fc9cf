#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/net/socket_init.h"

// Sockets need Winsock started, and the notifier tests an event loop.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!AfxSocketInit()) {
        return 2;
    }
    return RUN_ALL_TESTS();
}
