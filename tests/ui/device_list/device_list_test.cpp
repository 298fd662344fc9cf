#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <memory>

#include "platform/dialog/list_control.h"
#include "protocol/codec/reply_encoder.h"
#include "protocol/device_socket.h"
#include "res/resource_ids.h"
#include "tests/support/loopback_udp.h"
#include "tests/support/recording_device_sink.h"
#include "tests/ui/support/device_test_support.h"
#include "tests/ui/support/idle_main_window.h"
#include "ui/main_wnd.h"

namespace {

// The values are the list's column indices counted from 0, so the order here has to match the
// order of its columns.
enum Column { kNumber, kName, kMac, kModel, kVersion, kIp, kMask, kGateway, kMode, kInterface };

// Replies as a socket delivers them: merged one by one, then back to the event loop, where the
// new rows of the burst go in.
void Deliver(CMainWnd& window, std::initializer_list<DeviceInfo_tag> replies) {
    for (const DeviceInfo_tag& reply : replies) {
        window.AddDevice(reply);
    }
    EXPECT_TRUE(WaitForNewRows(window));
    QCoreApplication::processEvents();
}

// Records reach the window as its sockets hand decoded replies over.
class DeviceList : public testing::Test {
protected:
    void SetUp() override {
        window = NewIdleMainWindow();
        device.socket = &firstSocket;
        device.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        device.ip = NetworkOrder(192, 168, 1, 200);
        device.mask = NetworkOrder(255, 255, 255, 0);
        device.gateway = NetworkOrder(192, 168, 1, 1);
        device.version = {1, 2, 10};
        SetText(device.name, "DEV-01");
        SetText(device.model, "M100");
    }

    QString Cell(int row, int column) const { return window->m_list->GetItemText(row, column); }
    QString Found() const { return window->GetDlgItem<QLabel>(IDC_STC_FOUND)->text(); }
    int Rows() const { return window->m_list->GetItemCount(); }

    RecordingSink elsewhere;  // the records below are delivered by hand
    CDeviceSocket firstSocket{elsewhere};
    CDeviceSocket secondSocket{elsewhere};
    std::unique_ptr<CMainWnd> window;
    DeviceInfo_tag device;
};

TEST_F(DeviceList, FirstReplyAppendsRowOneWithEveryColumnAndTheFoundCount) {
    Deliver(*window, {device});
    ASSERT_EQ(Rows(), 1);
    EXPECT_EQ(Cell(0, kNumber), QStringLiteral("1"));
    EXPECT_EQ(Cell(0, kName), QStringLiteral("DEV-01"));
    EXPECT_EQ(Cell(0, kMac), QStringLiteral("00:1A:2B:3C:4D:5E"));
    EXPECT_EQ(Cell(0, kModel), QStringLiteral("M100"));
    EXPECT_EQ(Cell(0, kVersion), QStringLiteral("1.2.10"));
    EXPECT_EQ(Cell(0, kIp), QStringLiteral("192.168.1.200"));
    EXPECT_EQ(Cell(0, kMask), QStringLiteral("255.255.255.0"));
    EXPECT_EQ(Cell(0, kGateway), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(Cell(0, kMode), QStringLiteral("自动获取"));
    EXPECT_EQ(Cell(0, kInterface), QString()) << "a socket the window does not own";
    EXPECT_EQ(window->m_list->GetItemData(0), 0u);
    EXPECT_EQ(Found(), QStringLiteral("已发现:1"));
}

TEST_F(DeviceList, ABurstOfNewDevicesGoesInWithOneInsertAndNoChangeNotices) {
    QSignalSpy changes(window->m_list->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(window->m_list->model(), &QAbstractItemModel::rowsInserted);
    DeviceInfo_tag second = device;
    second.mac[5] = 0x99;
    DeviceInfo_tag third = device;
    third.mac[5] = 0x77;
    Deliver(*window, {device, second, third});
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(inserts.size(), 1);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(Cell(2, kNumber), QStringLiteral("3"));
    EXPECT_EQ(Found(), QStringLiteral("已发现:3"));
}

TEST_F(DeviceList, RepeatedIdenticalRepliesTouchNothingAfterTheFirst) {
    Deliver(*window, {device});
    QSignalSpy changes(window->m_list->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserts(window->m_list->model(), &QAbstractItemModel::rowsInserted);
    window->GetDlgItem<QLabel>(IDC_STC_FOUND)->setText(QStringLiteral("marker"));
    Deliver(*window, {device, device, device});
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(changes.size(), 0);
    EXPECT_EQ(inserts.size(), 0);
    EXPECT_EQ(Found(), QStringLiteral("marker"));
}

TEST_F(DeviceList, ChangedReplyRewritesItsRowInPlaceWithOneNotice) {
    DeviceInfo_tag second = device;
    second.mac[5] = 0x99;
    Deliver(*window, {device, second});
    QSignalSpy changes(window->m_list->model(), &QAbstractItemModel::dataChanged);
    device.ip = NetworkOrder(10, 0, 0, 5);
    SetText(device.name, "Renamed");
    device.ipMode = 1;
    Deliver(*window, {device});
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(Cell(0, kNumber), QStringLiteral("1"));
    EXPECT_EQ(Cell(0, kIp), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(Cell(0, kName), QStringLiteral("Renamed"));
    EXPECT_EQ(Cell(0, kMode), QStringLiteral("静态设置"));
    EXPECT_EQ(Cell(1, kMac), QStringLiteral("00:1A:2B:3C:4D:99"));
    EXPECT_EQ(Found(), QStringLiteral("已发现:2"));
}

TEST_F(DeviceList, RecordsAreComparedWholeIncludingBytesNoOneShows) {
    Deliver(*window, {device});
    QSignalSpy changes(window->m_list->model(), &QAbstractItemModel::dataChanged);
    DeviceInfo_tag afterTerminator = device;
    afterTerminator.name[10] = 'x';  // behind the zero that ends "DEV-01"
    DeviceInfo_tag opaque = afterTerminator;
    opaque.extInfo[47] = 1;
    Deliver(*window, {afterTerminator, opaque, opaque});
    EXPECT_EQ(changes.size(), 2);
    EXPECT_EQ(window->m_devices.Count(), 1u);
    EXPECT_EQ(window->m_devices[0].extInfo[47], 1);
}

TEST_F(DeviceList, IdentityIsSocketAndMac) {
    DeviceInfo_tag elsewhere = device;
    elsewhere.socket = &secondSocket;  // the same module seen on another interface
    DeviceInfo_tag another = device;
    another.mac[0] = 0x02;  // another module on the first interface
    Deliver(*window, {device, elsewhere, another});
    ASSERT_EQ(Rows(), 3);
    EXPECT_EQ(window->m_devices[1].socket, &secondSocket);
    EXPECT_EQ(Cell(1, kMac), QStringLiteral("00:1A:2B:3C:4D:5E"));
    EXPECT_EQ(Cell(2, kMac), QStringLiteral("02:1A:2B:3C:4D:5E"));
    EXPECT_EQ(Cell(2, kNumber), QStringLiteral("3"));
    EXPECT_EQ(window->m_list->GetItemData(2), 2u);
    EXPECT_EQ(Found(), QStringLiteral("已发现:3"));
}

TEST_F(DeviceList, AnyNonzeroModeIsStatic) {
    for (const uint8_t mode : {0, 1, 2, 255}) {
        device.ipMode = mode;
        device.mac[5] = mode;
        Deliver(*window, {device});
    }
    EXPECT_EQ(Cell(0, kMode), QStringLiteral("自动获取"));
    EXPECT_EQ(Cell(1, kMode), QStringLiteral("静态设置"));
    EXPECT_EQ(Cell(2, kMode), QStringLiteral("静态设置"));
    EXPECT_EQ(Cell(3, kMode), QStringLiteral("静态设置"));
}

TEST_F(DeviceList, FullSixteenByteTextsShowWhole) {
    SetText(device.name, "ABCDEFGHIJKLMNOP");
    SetText(device.model, "0123456789abcdef");
    Deliver(*window, {device});
    EXPECT_EQ(Cell(0, kName), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(Cell(0, kModel), QStringLiteral("0123456789abcdef"));
}

TEST_F(DeviceList, NamesInCodePage936AreShownAsChinese) {
    SetText(device.name, "\xC4\xA3\xBF\xE9");  // 模块
    Deliver(*window, {device});
    EXPECT_EQ(Cell(0, kName), QStringLiteral("模块"));
}

TEST_F(DeviceList, RefreshNumbersFromOneAgain) {
    DeviceInfo_tag second = device;
    second.mac[5] = 1;
    Deliver(*window, {device, second});
    window->OnRefresh();
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Found(), QStringLiteral("已发现:2"));
    Deliver(*window, {second});
    EXPECT_EQ(Cell(0, kNumber), QStringLiteral("1"));
    EXPECT_EQ(Found(), QStringLiteral("已发现:1"));
}

// A reply read by a socket of the window's list is listed there; the socket goes with the window,
// so nothing it reads later can reach the window that is gone.
TEST_F(DeviceList, TheWindowsSocketsListTheirRepliesAndDieWithIt) {
    struct WatchedSocket : CDeviceSocket {
        WatchedSocket(IDeviceSink& sink, bool& gone) : CDeviceSocket(sink), m_gone(gone) {}
        ~WatchedSocket() override { m_gone = true; }
        bool& m_gone;
    };
    bool gone = false;
    auto* socket = new WatchedSocket(*window, gone);
    window->m_sockets.m_sockets.push_back(socket);  // the list owns it from here
    ASSERT_TRUE(socket->Create(0, SOCK_DGRAM, FD_READ, "127.0.0.1"));
    LoopbackUdp module;
    module.SendTo(socket->BoundPort(), EncodeReply(device, 7));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == 1; }, 5000));
    EXPECT_EQ(window->m_devices.Records().at(0).socket, socket);
    window.reset();
    EXPECT_TRUE(gone) << "a socket outliving the window could hand it a record";
}

}  // namespace
