#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "platform/dialog/ip_address_field.h"
#include "platform/dialog/list_control.h"
#include "res/resource_ids.h"
#include "tests/ui/device_dialog/device_dialog_fixture.h"
#include "tests/ui/support/idle_main_window.h"
#include "ui/batch_address_dlg.h"
#include "ui/export_path.h"
#include "ui/main_wnd.h"

namespace {

enum Column { kNumber, kName, kMac, kModel, kVersion, kIp };

QStringList Texts(std::initializer_list<const char*> utf8) {
    QStringList texts;
    for (const char* text : utf8) {
        texts.append(QString::fromUtf8(text));
    }
    return texts;
}

// Twelve devices listed in the main window, whose addresses run against the order found.
class ListTools : public DeviceDialogTest {
protected:
    void SetUp() override {
        DeviceDialogTest::SetUp();
        window = NewIdleMainWindow();
        window->show();
        for (uint8_t n = 0; n < 12; ++n) {
            Add(n, static_cast<uint8_t>(n % 2 ? 100 - n : 9 + n));
        }
        ASSERT_TRUE(WaitForNewRows(*window));
    }
    void TearDown() override { CancelPendingWatchers(); }

    void Add(uint8_t macLast, uint8_t ipLast) {
        device.mac[5] = macLast;
        device.ip = NetworkOrder(10, 0, 0, ipLast);
        window->AddDevice(device);
    }
    void ClickHeader(int column) {
        QHeaderView* header = window->m_list->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }
    // A column's texts from the top row down.
    QStringList Shown(int column) const {
        QStringList texts;
        const QAbstractItemModel* rows = window->m_list->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            texts.append(rows->index(row, column).data().toString());
        }
        return texts;
    }
    void SelectShown(std::initializer_list<int> rows) {
        window->m_list->clearSelection();
        for (int row : rows) {
            window->m_list->selectionModel()->select(
                window->m_list->model()->index(row, 0),
                QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // A right-click on the list, then the item chosen with the keyboard; then() is set up while
    // the menu is open, before the item runs.
    void PickFromContextMenu(const char* text, const std::function<void()>& then = {}) {
        ::PickFromContextMenu(window->m_list->viewport(), text, then);
    }

    std::unique_ptr<CMainWnd> window;
};

TEST_F(ListTools, AHeaderClickSortsAddressesNumericallyAndASecondReversesThem) {
    ClickHeader(kIp);
    QStringList ascending = Shown(kIp);
    EXPECT_EQ(ascending.first(), QStringLiteral("10.0.0.9"));
    EXPECT_EQ(ascending.mid(0, 3), Texts({"10.0.0.9", "10.0.0.11", "10.0.0.13"}));
    EXPECT_EQ(ascending.last(), QStringLiteral("10.0.0.99"));
    ClickHeader(kIp);
    QStringList descending = Shown(kIp);
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, ascending);
}

TEST_F(ListTools, NumberSortsByRecordNumberAndNoSortKeepsTheOrderFound) {
    EXPECT_EQ(Shown(kNumber).mid(0, 3), Texts({"1", "2", "3"})) << "no sort chosen";
    ClickHeader(kNumber);
    ClickHeader(kNumber);
    EXPECT_EQ(Shown(kNumber).mid(0, 4), Texts({"12", "11", "10", "9"}));
}

TEST_F(ListTools, NewRowsTakeTheirSortedPlaceAndRowsStillNameTheirRecords) {
    ClickHeader(kIp);
    Add(0x40, 50);
    ASSERT_TRUE(WaitForNewRows(*window));
    const QStringList addresses = Shown(kIp);
    const int placed = static_cast<int>(addresses.indexOf(QStringLiteral("10.0.0.50")));
    ASSERT_GT(placed, 0);
    EXPECT_LT(addresses[placed - 1].section(u'.', 3).toInt(), 50);
    EXPECT_GT(addresses[placed + 1].section(u'.', 3).toInt(), 50);
    SelectShown({placed});
    std::optional<uint8_t> opened;
    WhenModal<CDeviceDlg>([&](CDeviceDlg* dialog) {
        opened = dialog->m_device.mac[5];
        dialog->EndDialog(IDCANCEL);
    });
    window->OnDblClkDeviceList();
    EXPECT_EQ(opened, 0x40) << "the double-click reaches the record the row names";
}

TEST_F(ListTools, CopyFromTheMenuTakesTheSelectedRowsLikeCtrlC) {
    SelectShown({2});
    QApplication::clipboard()->clear();
    PickFromContextMenu("复制");
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("3\tDev_01\t00:1A:2B:3C:4D:02\t")));
}

TEST_F(ListTools, CtrlCCopiesTheSelectedRowsWholeWithTheHeaderFirst) {
    ClickHeader(kIp);
    SelectShown({0, 1});
    window->m_list->setFocus();
    QTest::keyClick(window->m_list, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0],
              QStringLiteral(
                  "#\t模块名\t模块MAC\t型号\t软件版本\tIP地址\t子网掩码\t默认网关\tDHCP\t接口"));
    EXPECT_EQ(lines[1],
              QStringLiteral("1\tDev_01\t00:1A:2B:3C:4D:00\tM100\t0.0.0\t10.0.0.9\t255.255.255.0\t"
                             "10.0.0.1\t自动获取\t"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("3\tDev_01\t00:1A:2B:3C:4D:02\t")));
}

// The operator's way: the list's context menu, then the save dialog that opens, filled in.
TEST_F(ListTools, ExportFromTheMenuWritesEveryRowAsCsvWithAByteOrderMarkAndNoFormulas) {
    SetText(device.name, "=cmd");
    Add(0x50, 200);
    SetText(device.name, "a,\"b\"");
    Add(0x51, 201);
    ASSERT_TRUE(WaitForNewRows(*window));
    ClickHeader(kIp);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("list"));
    QString title;
    QStringList filters;
    QString suggested;
    PickFromContextMenu("导出列表…", [&] {
        WhenModal<QFileDialog>([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            suggested = name->text();
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
    });
    EXPECT_EQ(title, QStringLiteral("导出列表"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("CSV 文件 (*.csv)")});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^设备列表_20\\d{6}_\\d{6}\\.csv$"))
                    .match(suggested)
                    .hasMatch())
        << suggested.toStdString();
    QFile file(path + QStringLiteral(".csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the suffix is added to a name typed without";
    const QByteArray bytes = file.readAll();
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 16) << "header, 14 rows, and the empty end";
    EXPECT_EQ(lines[0],
              QStringLiteral("#,模块名,模块MAC,型号,软件版本,IP地址,子网掩码,默认网关,DHCP,接口"));
    EXPECT_EQ(lines[1].section(u',', 5, 5), QStringLiteral("10.0.0.9")) << "in the shown order";
    EXPECT_TRUE(lines[13].startsWith(QStringLiteral("13,'=cmd,")));
    EXPECT_TRUE(lines[14].startsWith(QStringLiteral("14,\"a,\"\"b\"\"\",")));
}

TEST(SuggestedExportName, CarriesTheDateAndTime) {
    const QDateTime moment(QDate(2026, 3, 7), QTime(9, 5, 4));
    EXPECT_EQ(SuggestedExportName(QStringLiteral("设备列表"), moment),
              QStringLiteral("设备列表_20260307_090504.csv"));
}

TEST_F(ListTools, CtrlFFiltersOnEveryCellAndCopyTakesOnlyTheRowsShown) {
    const auto pane = [&](int id) { return window->GetDlgItem<QLabel>(id)->text(); };
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return pane(IDC_STC_SHOWN) == QStringLiteral("显示 12 / 12"); }));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->m_list->setFocus();
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
    auto* filter = window->GetDlgItem<QLineEdit>(IDC_EDIT_FILTER);
    ASSERT_TRUE(filter->hasFocus());
    QTest::keyClicks(filter, QStringLiteral("4d:0a"));  // the MAC column, in any case
    EXPECT_TRUE(filter->isClearButtonEnabled()) << "the first text brings the clear button";
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return pane(IDC_STC_SHOWN) == QStringLiteral("显示 1 / 12");
    })) << pane(IDC_STC_SHOWN).toStdString();
    filter->setText(QStringLiteral("10.0.0.9"));  // matches 10.0.0.9, .91, .93, .95, .97, .99
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return pane(IDC_STC_SHOWN) == QStringLiteral("显示 6 / 12");
    })) << pane(IDC_STC_SHOWN).toStdString();
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_TRUE(window->isVisible()) << "Enter in the filter box does not end the program";
    EXPECT_TRUE(window->m_list->hasFocus());
    window->m_list->selectAll();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return pane(IDC_STC_SELECTED) == QStringLiteral("已选择:6");
    })) << pane(IDC_STC_SELECTED).toStdString();
    QTest::keyClick(window->m_list, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7);
    for (const QString& line : lines.mid(1)) {
        EXPECT_TRUE(line.section(u'\t', 5, 5).startsWith(QStringLiteral("10.0.0.9")))
            << line.toStdString();
    }
    EXPECT_EQ(window->m_list->ShownItems().size(), 6u) << "export writes the rows shown";
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()) << "Esc in a filled filter box clears it";
    EXPECT_TRUE(filter->text().isEmpty());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return pane(IDC_STC_SHOWN) == QStringLiteral("显示 12 / 12"); }));
}

TEST_F(ListTools, TheContextMenuOffersCopyExportAndBatchAddresses) {
    SelectShown({0, 3});
    QMenu menu;
    window->FillDeviceListMenu(menu);
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        texts.append(action->text());
    }
    ASSERT_GE(texts.size(), 3);
    EXPECT_EQ(texts.mid(0, 3), Texts({"复制", "导出列表…", "批量设置地址…"}));
    for (int item = 0; item < 3; ++item) {
        EXPECT_TRUE(menu.actions()[item]->isEnabled()) << texts[item].toStdString();
    }
    const qsizetype update = texts.indexOf(QStringLiteral("更新所选设备固件"));
    ASSERT_GE(update, 0);
    EXPECT_FALSE(menu.actions()[update]->isEnabled()) << "no firmware service runs";
    EXPECT_EQ(menu.actions()[update]->toolTip(), QStringLiteral("请先启动固件更新服务"));
    EXPECT_TRUE(menu.toolTipsVisible());
}

TEST_F(ListTools, BatchAddressesListTheSelectedModulesInTheShownOrder) {
    ClickHeader(kIp);
    SelectShown({0, 1, 2});
    QStringList macs;
    WhenModal<CBatchAddressDlg>([&](CBatchAddressDlg* dialog) {
        const CListCtrl* list = dialog->GetDlgItem<CListCtrl>(IDC_BATCH_LIST);
        for (int row = 0; row < list->GetItemCount(); ++row) {
            macs.append(list->GetItemText(row, 0));
        }
        dialog->EndDialog(IDCANCEL);
    });
    PickFromContextMenu("批量设置地址…");
    EXPECT_EQ(macs, Texts({"00:1A:2B:3C:4D:00", "00:1A:2B:3C:4D:02", "00:1A:2B:3C:4D:04"}));
    EXPECT_TRUE(capture.Take().empty()) << "cancelled";
}

}  // namespace

namespace {

// Addresses are entered as the fields hold them: the first octet highest.
constexpr uint32_t HostOrder(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    return uint32_t{a} << 24 | uint32_t{b} << 16 | uint32_t{c} << 8 | d;
}

TEST_F(ListTools, BatchRefusesAGatewayOutsideTheNewSubnetAndMarksAddressesInUse) {
    ClickHeader(kIp);
    SelectShown({0, 1, 2});  // 10.0.0.9, .11, .13; 10.0.0.15 is listed but not in the batch
    QStringList summaries;
    QStringList tips;
    std::vector<bool> red;
    bool okEnabled = true;
    MessageBoxRecorder boxes;
    WhenModal<CBatchAddressDlg>([&](CBatchAddressDlg* dialog) {
        const auto address = [&](int id, uint32_t value) {
            dialog->GetDlgItem<CIPAddressCtrl>(id)->SetAddress(value);
        };
        auto* summary = dialog->GetDlgItem<QLabel>(IDC_BATCH_SUMMARY);
        address(IDC_BATCH_FIRST_IP, HostOrder(10, 0, 0, 14));
        const QAbstractItemModel* rows = dialog->GetDlgItem<CListCtrl>(IDC_BATCH_LIST)->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            red.push_back(rows->index(row, 3).data(Qt::ForegroundRole).isValid());
            tips.append(rows->index(row, 3).data(Qt::ToolTipRole).toString());
        }
        summaries.append(summary->text());
        address(IDC_BATCH_GATEWAY, HostOrder(10, 111, 0, 1));
        summaries.append(summary->text());
        okEnabled = dialog->GetDlgItem<QPushButton>(IDOK)->isEnabled();
        QTest::keyClick(dialog, Qt::Key_Return);
        summaries.append(dialog->isVisible() ? QStringLiteral("open") : QStringLiteral("closed"));
        dialog->EndDialog(IDCANCEL);
    });
    PickFromContextMenu("批量设置地址…");
    // 10.0.0.14, .15, .16: .15 belongs to a module outside the batch; .13 is the batch's own
    EXPECT_EQ(red, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(tips.value(1), QStringLiteral("IP地址冲突：与 00:1A:2B:3C:4D:06 相同"));
    ASSERT_EQ(summaries.size(), 3);
    EXPECT_EQ(summaries[0], QStringLiteral("共 3 个模块，1 个新地址已被其他模块使用"));
    EXPECT_EQ(summaries[1],
              QStringLiteral("默认网关 10.111.0.1 不在子网 10.0.0.0（子网掩码 255.255.255.0）内"));
    EXPECT_EQ(summaries[2], QStringLiteral("open"));
    EXPECT_FALSE(okEnabled) << "nothing to send while the preview is empty";
    EXPECT_TRUE(boxes.Texts().isEmpty()) << "the summary says why; Enter sends nothing";
    EXPECT_TRUE(capture.Take().empty());
}

struct SettingsQuestion {
    const char* name;
    uint32_t ip;
    uint32_t gateway;
    const char* question;  // empty: sent without one
};

const SettingsQuestion kQuestions[] = {
    {"AnAddressAnotherModuleReports", HostOrder(10, 0, 0, 15), HostOrder(10, 0, 0, 1),
     "IP地址 10.0.0.15 已被模块 00:1A:2B:3C:4D:06 使用，确定要修改吗？"},
    {"AGatewayOutsideTheSubnet", HostOrder(192, 168, 10, 50), HostOrder(10, 111, 0, 1),
     "默认网关 10.111.0.1 不在 IP地址 192.168.10.50（子网掩码 255.255.255.0）的网段内，"
     "确定要修改吗？"},
    {"ItsOwnAddressAndAGatewayInside", HostOrder(10, 0, 0, 9), HostOrder(10, 0, 0, 1), ""},
};

class SettingsQuestions : public ListTools, public testing::WithParamInterface<SettingsQuestion> {
protected:
    // Opens the settings of the row 10.0.0.9, enters the address, applies, answers the question.
    std::vector<QString> Apply(QMessageBox::StandardButton answer) {
        ClickHeader(kIp);
        SelectShown({0});
        std::vector<QString> asked;
        WhenModal<CDeviceDlg>([&](CDeviceDlg* dialog) {
            dialog->GetDlgItem<QRadioButton>(IDC_RADIO_STATIC)->setChecked(true);
            dialog->GetDlgItem<CIPAddressCtrl>(IDC_IPADDRESS)->SetAddress(GetParam().ip);
            dialog->GetDlgItem<CIPAddressCtrl>(IDC_GATEWAY)->SetAddress(GetParam().gateway);
            dialog->GetDlgItem<QLineEdit>(IDC_EDIT_MODULE_NAME)->setText(QStringLiteral("Dev_01"));
            WhenModal<QMessageBox>([&](QMessageBox* box) {
                asked.push_back(box->text());
                box->button(answer)->click();
            });
            dialog->GetDlgItem<QPushButton>(IDC_BTN_APPLY_NETWORK)->click();
            if (dialog->isVisible()) {
                dialog->EndDialog(IDCANCEL);
            }
        });
        QTest::mouseDClick(
            window->m_list->viewport(), Qt::LeftButton, Qt::NoModifier,
            window->m_list->visualRect(window->m_list->model()->index(0, 1)).center());
        return asked;
    }
};

TEST_P(SettingsQuestions, NoSendsNothingAndYesSends) {
    const QString question = QString::fromUtf8(GetParam().question);
    const std::vector<QString> asked = Apply(QMessageBox::No);
    const std::vector<DeviceCommand> sent = SentCommands(capture);
    if (question.isEmpty()) {
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(sent.size(), 1u);
        return;
    }
    EXPECT_EQ(asked, std::vector<QString>{question});
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Apply(QMessageBox::Yes), std::vector<QString>{question});
    EXPECT_EQ(SentCommands(capture).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsQuestions, testing::ValuesIn(kQuestions),
                         [](const auto& info) { return std::string(info.param.name); });

// An address that only a module on another interface reports is free on this one: the settings
// dialog asks nothing and the batch dialog marks nothing.
TEST_F(ListTools, AnAddressInUseOnlyOnAnotherInterfaceIsFree) {
    std::unique_ptr<CDeviceSocket> other(capture.NewDeviceSocket(sink));
    device.socket = other.get();
    Add(0x40, 200);
    ASSERT_TRUE(WaitForNewRows(*window));
    ClickHeader(kIp);
    SelectShown({0});  // 10.0.0.9
    bool red = true;
    WhenModal<CBatchAddressDlg>([&](CBatchAddressDlg* dialog) {
        dialog->GetDlgItem<CIPAddressCtrl>(IDC_BATCH_FIRST_IP)
            ->SetAddress(HostOrder(10, 0, 0, 200));
        red = dialog->GetDlgItem<CListCtrl>(IDC_BATCH_LIST)
                  ->model()
                  ->index(0, 3)
                  .data(Qt::ForegroundRole)
                  .isValid();
        dialog->EndDialog(IDCANCEL);
    });
    PickFromContextMenu("批量设置地址…");
    EXPECT_FALSE(red);

    MessageBoxRecorder boxes;
    WhenModal<CDeviceDlg>([&](CDeviceDlg* dialog) {
        dialog->GetDlgItem<QRadioButton>(IDC_RADIO_STATIC)->setChecked(true);
        dialog->GetDlgItem<CIPAddressCtrl>(IDC_IPADDRESS)->SetAddress(HostOrder(10, 0, 0, 200));
        dialog->GetDlgItem<QPushButton>(IDC_BTN_APPLY_NETWORK)->click();
        if (dialog->isVisible()) {
            dialog->EndDialog(IDCANCEL);
        }
    });
    QTest::mouseDClick(window->m_list->viewport(), Qt::LeftButton, Qt::NoModifier,
                       window->m_list->visualRect(window->m_list->model()->index(0, 1)).center());
    EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join(u'|').toStdString();
    EXPECT_EQ(SentCommands(capture).size(), 1u);
}

}  // namespace
