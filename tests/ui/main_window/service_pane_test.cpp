#include <QTest>

#include "firmware/service_status_sink.h"
#include "tests/ui/main_window/main_window_fixture.h"

namespace {

TEST_F(MainWindowTest, ServicePaneShowsTheLatestLineAtTheScreensPaceNotPerLine) {
    for (int percent = 0; percent <= 100; ++percent) {
        const std::string line = "设备[10.0.0.5]升级中 " + std::to_string(percent);
        // through the seam an update job writes its service's lines to
        static_cast<IServiceStatusSink&>(*window).ShowServiceStatus(line);
    }
    EXPECT_EQ(window->ServiceStatusText(), QStringLiteral("设备[10.0.0.5]升级中 100"));
    EXPECT_TRUE(PaneText(IDC_STC_SERVICE).isEmpty()) << "no repaint per line";
    for (int i = 0; i < 100 && PaneText(IDC_STC_SERVICE).isEmpty(); ++i) {
        QTest::qWait(5);
    }
    EXPECT_EQ(PaneText(IDC_STC_SERVICE), QStringLiteral("设备[10.0.0.5]升级中 100"));
}

}  // namespace
