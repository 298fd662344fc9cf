#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <map>
#include <memory>

#include "platform/dialog/ip_address_field.h"
#include "platform/dialog/list_control.h"
#include "protocol/codec/device_info_text.h"
#include "res/resource_ids.h"
#include "tests/e2e/discovery/lab_test.h"
#include "tests/e2e/discovery/spreadsheet.h"
#include "tests/support/modal_helpers.h"
#include "tests/support/stepped_window.h"
#include "tests/ui/support/screenshot_language.h"
#include "tools/devsim/module_identity.h"
#include "ui/batch_address_dlg.h"
#include "ui/device_dlg.h"
#include "ui/main_wnd.h"
#include "ui/plant_dlg.h"

namespace {

enum Column { kNumber, kName, kMac, kModel, kVersion, kIp, kMask, kGateway, kMode, kInterface };

constexpr int kListedWithinMs = 5000;

// The real main window inside the lab's PC namespace, on the interfaces it finds there, with the
// scan stepped by the test.
class WindowInTheLab : public LabTest {
protected:
    void TearDown() override {
        CancelPendingWatchers();
        m_window.reset();
        LabTest::TearDown();
    }

    CMainWnd* OpenWindow() {
        if (!EnterPcNamespace()) {
            return nullptr;
        }
        m_window = StartSteppedWindow();
        m_window->show();
        return m_window.get();
    }
    // One request on every interface, then the event loop until rows rows are listed.
    bool ScanUntilListed(int rows) {
        m_window->OnStartScan();
        m_window->OnTimer(0);
        return QTest::qWaitFor([&] { return m_window->m_list->GetItemCount() >= rows; },
                               kListedWithinMs);
    }
    // The texts of a column from the top row down.
    QStringList Shown(int column) const {
        QStringList texts;
        const QAbstractItemModel* rows = m_window->m_list->model();
        for (int row = 0; row < rows->rowCount(); ++row) {
            texts.append(rows->index(row, column).data().toString());
        }
        return texts;
    }
    void SelectShownRow(int row) {
        m_window->m_list->clearSelection();
        m_window->m_list->selectionModel()->select(
            m_window->m_list->model()->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void SortBy(int column) {
        QHeaderView* header = m_window->m_list->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, Qt::NoModifier,
            QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
    }

    // The next file dialog takes this path as the operator would type it.
    static void ChooseFile(const QString& path) {
        WhenModal<QFileDialog>([path](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(path);
            QTest::keyClick(name, Qt::Key_Return);
        });
    }

    std::unique_ptr<CMainWnd> m_window;
};

// Each key to whichever octet has the focus by then, as typing does.
void TypeKeys(const QString& keys) {
    for (const QChar key : keys) {
        QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
    }
}

// Opens the settings dialog of the row, enters the address with enter(), applies it.
void ApplyAddress(CMainWnd& window, const std::function<void(CIPAddressCtrl&)>& enter) {
    WhenModal<CDeviceDlg>([&](CDeviceDlg* dialog) {
        dialog->GetDlgItem<QRadioButton>(IDC_RADIO_STATIC)->setChecked(true);
        auto* field = dialog->GetDlgItem<CIPAddressCtrl>(IDC_IPADDRESS);
        field->ClearAddress();
        // No gateway: one outside the typed address's subnet would be asked about first.
        dialog->GetDlgItem<CIPAddressCtrl>(IDC_GATEWAY)->ClearAddress();
        dialog->activateWindow();
        if (QTest::qWaitForWindowActive(dialog)) {
            field->Field(0)->setFocus();
            enter(*field);
        }
        dialog->GetDlgItem<QPushButton>(IDC_BTN_APPLY_NETWORK)->click();
    });
    window.OnDblClkDeviceList();
}

struct AddressCase {
    const char* typed;  // as the operator writes it
    int pasteInto;      // -1: typed key by key; otherwise pasted into that octet
};

const AddressCase kAddresses[] = {
    {"198.18.0.200", -1}, {"192.168.1.200", -1}, {"1.22.133.4", -1},  {"10.0.0.5", -1},
    {"100.20.3.40", -1},  {"172.16.254.3", 2},   {"7.77.177.255", 0},
};

TEST_F(WindowInTheLab, TypedAndPastedAddressesReachTheModuleExactly) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "1", "--seed", "51"});
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_TRUE(ScanUntilListed(1));
    SelectShownRow(0);
    size_t applied = 0;
    for (const AddressCase& address : kAddresses) {
        const QString text = QString::fromLatin1(address.typed);
        ApplyAddress(*m_window, [&](CIPAddressCtrl& field) {
            if (address.pasteInto < 0) {
                TypeKeys(text);
            } else {
                field.Field(address.pasteInto)->setFocus();
                QApplication::clipboard()->setText(text);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            }
        });
        ASSERT_TRUE(simulator.WaitForLines("set-network", ++applied, 3000)) << address.typed;
        const std::string line = simulator.Lines("set-network").back();
        EXPECT_EQ(LogText(line, "ip"), address.typed)
            << (address.pasteInto < 0 ? "typed" : "pasted");
        EXPECT_TRUE(LogField(line, "applied").toBool());
    }
    const std::vector<HistoryEntry> history = UserHistory();
    ASSERT_EQ(history.size(), std::size(kAddresses));
    for (size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(history[i].frontEnd, "vemo");
        EXPECT_EQ(history[i].interface, "lan1");
        EXPECT_EQ(history[i].action, "set-network");
        EXPECT_TRUE(
            history[i].after.starts_with("static " + std::string(kAddresses[i].typed) + " mask "))
            << history[i].after;
    }
}

TEST_F(WindowInTheLab, RowsShowTheirInterfaceAndSortByAddressNumerically) {
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, {"--count", "6", "--seed", "52"});
    StartSimulator(2, {"--count", "6", "--seed", "53"});
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_TRUE(ScanUntilListed(12));
    std::map<QString, QString> linkOfMac;
    for (uint32_t i = 0; i < 6; ++i) {
        linkOfMac[QString::fromStdString(FormatMac(MakeModule(i, 52).mac))] =
            QStringLiteral("lan1");
        linkOfMac[QString::fromStdString(FormatMac(MakeModule(i, 53).mac))] =
            QStringLiteral("lan2");
    }
    const QStringList macs = Shown(kMac);
    const QStringList interfaces = Shown(kInterface);
    for (int row = 0; row < macs.size(); ++row) {
        EXPECT_EQ(interfaces[row], linkOfMac[macs[row]]) << macs[row].toStdString();
    }
    SortBy(kIp);
    const QStringList addresses = Shown(kIp);
    for (int row = 1; row < addresses.size(); ++row) {
        uint32_t before = 0;
        uint32_t after = 0;
        ASSERT_TRUE(ParseIp(addresses[row - 1].toStdString(), before));
        ASSERT_TRUE(ParseIp(addresses[row].toStdString(), after));
        EXPECT_LE(ntohl(before), ntohl(after)) << "row " << row;
    }
}

TEST_F(WindowInTheLab, ABatchOfFiveGetsConsecutiveAddressesEachThroughItsOwnInterface) {
    ASSERT_TRUE(MakeLab(2));
    SimulatorRun& first = StartSimulator(1, {"--count", "3", "--seed", "54"});
    SimulatorRun& second = StartSimulator(2, {"--count", "2", "--seed", "55"});
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_TRUE(ScanUntilListed(5));
    SortBy(kMac);
    const QStringList macs = Shown(kMac);
    m_window->m_list->selectAll();

    WhenModal<CBatchAddressDlg>([](CBatchAddressDlg* dialog) {
        dialog->GetDlgItem<QRadioButton>(IDC_BATCH_RADIO_STATIC)->setChecked(true);
        dialog->GetDlgItem<CIPAddressCtrl>(IDC_BATCH_FIRST_IP)->SetAddress(0xC0A8320A);
        dialog->GetDlgItem<CIPAddressCtrl>(IDC_BATCH_SUBNET_MASK)->SetAddress(0xFFFFFF00);
        dialog->GetDlgItem<CIPAddressCtrl>(IDC_BATCH_GATEWAY)->SetAddress(0xC0A83201);
        dialog->GetDlgItem<QLineEdit>(IDC_BATCH_NAME_TEMPLATE)
            ->setText(QStringLiteral("Press_{n}"));
        dialog->GetDlgItem<QPushButton>(IDOK)->click();
    });
    m_window->OnBatchAddress();
    ASSERT_TRUE(first.WaitForLines("set-network", 3, 3000));
    ASSERT_TRUE(second.WaitForLines("set-network", 2, 3000));
    std::map<std::string, std::string> ipOfMac;
    std::map<std::string, std::string> nameOfMac;
    for (SimulatorRun* simulator : {&first, &second}) {
        for (const std::string& line : simulator->Lines("set-network")) {
            EXPECT_TRUE(LogField(line, "applied").toBool()) << "a module of this link: " << line;
            ipOfMac[LogText(line, "mac")] = LogText(line, "ip");
            nameOfMac[LogText(line, "mac")] = LogText(line, "name");
        }
    }
    ASSERT_EQ(ipOfMac.size(), 5u);
    for (int row = 0; row < 5; ++row) {
        const std::string mac = macs[row].toStdString();
        EXPECT_EQ(ipOfMac[mac], "192.168.50." + std::to_string(10 + row)) << mac;
        EXPECT_EQ(nameOfMac[mac], "Press_" + std::to_string(1 + row)) << mac;
    }

    // Cancel sends nothing: a scan sent after it reaches both links with no command before it.
    const size_t scansBefore = first.Lines("scan").size();
    WhenModal<CBatchAddressDlg>(
        [](CBatchAddressDlg* dialog) { dialog->GetDlgItem<QPushButton>(IDCANCEL)->click(); });
    m_window->OnBatchAddress();
    m_window->OnStartScan();
    m_window->OnTimer(0);
    ASSERT_TRUE(first.WaitForLines("scan", scansBefore + 1, 3000));
    ASSERT_TRUE(second.WaitForLines("scan", scansBefore + 1, 3000));
    EXPECT_EQ(first.Lines("set-network").size(), 3u);
    EXPECT_EQ(second.Lines("set-network").size(), 2u);

    // One entry per command sent, with the interface it left through; none for the cancel.
    std::map<std::string, HistoryEntry> entryOfMac;
    for (const HistoryEntry& entry : UserHistory()) {
        entryOfMac[entry.mac] = entry;
    }
    ASSERT_EQ(entryOfMac.size(), 5u);
    for (int row = 0; row < 5; ++row) {
        const HistoryEntry& entry = entryOfMac[macs[row].toStdString()];
        EXPECT_EQ(entry.after, "static 192.168.50." + std::to_string(10 + row) +
                                   " mask 255.255.255.0 gateway 192.168.50.1, name Press_" +
                                   std::to_string(1 + row));
        EXPECT_EQ(entry.interface, Shown(kInterface)[row].toStdString());
    }
    EXPECT_EQ(UserHistory().size(), 5u);
}

// The list exported through "导出列表…", edited as a spreadsheet in a ';' locale saves it (an
// address and a name changed, a line removed, CRLF, with and without the byte-order mark), and
// read back through "导入计划…": the real menu items and file dialogs, and the plan dialog.
TEST_F(WindowInTheLab, AnExportedListEditedAndImportedChangesExactlyItsEdits) {
    ASSERT_TRUE(MakeLab(1));
    SimulatorRun& simulator = StartSimulator(1, {"--count", "5", "--seed", "71"});
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_TRUE(ScanUntilListed(5));
    const auto macOf = [](uint32_t index) { return FormatMac(MakeModule(index, 71).mac); };
    const QString folder = QString::fromStdString(m_lab->WorkDir());
    const QString exported = folder + QStringLiteral("/list.csv");
    PickFromContextMenu(m_window->m_list->viewport(), "导出列表…", [&] { ChooseFile(exported); });
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Spreadsheet sheet(file.readAll().toStdString());
    ASSERT_EQ(sheet.Rows(), 5u);
    sheet.Cell(sheet.Row("模块MAC", macOf(1)), "IP地址") = "10.171.0.77";
    sheet.Cell(sheet.Row("模块MAC", macOf(3)), "模块名") = "Line_4";
    sheet.RemoveRow(sheet.Row("模块MAC", macOf(4)));
    const auto save = [&](const char* name, bool byteOrderMark) {
        const QString path = folder + u'/' + QLatin1String(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray::fromStdString(sheet.Saved(';', "\r\n", byteOrderMark)));
        return path;
    };
    const QString withMark = save("plant-bom.csv", true);
    const QString withoutMark = save("plant.csv", false);

    std::map<std::string, QString> actionOfMac;
    const auto actions = [&](CPlantDlg* dialog) {
        const CListCtrl* list = dialog->GetDlgItem<CListCtrl>(IDC_PLANT_LIST);
        actionOfMac.clear();
        for (int row = 0; row < list->GetItemCount(); ++row) {
            actionOfMac[list->GetItemText(row, 0).toStdString()] = list->GetItemText(row, 4);
        }
    };
    bool verified = false;
    PickFromContextMenu(m_window->m_list->viewport(), "导入计划…", [&] {
        ChooseFile(withoutMark);
        WhenModal<CPlantDlg>([&](CPlantDlg* dialog) {
            actions(dialog);
            dialog->GetDlgItem<QPushButton>(IDOK)->click();
            m_window->OnTimer(0);  // the scan's first request; the test steps the timer
            verified = QTest::qWaitFor(
                [&] {
                    actions(dialog);
                    return actionOfMac[macOf(1)] == QStringLiteral("已生效") &&
                           actionOfMac[macOf(3)] == QStringLiteral("已生效");
                },
                kListedWithinMs);
            dialog->GetDlgItem<QPushButton>(IDCANCEL)->click();
        });
    });
    EXPECT_TRUE(verified);
    ASSERT_TRUE(simulator.WaitForLines("set-network", 2, 3000));
    const auto sent = simulator.Lines("set-network");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(LogText(sent[0], "mac"), macOf(1));
    EXPECT_EQ(LogText(sent[0], "ip"), "10.171.0.77");
    EXPECT_EQ(LogText(sent[1], "mac"), macOf(3));
    EXPECT_EQ(LogText(sent[1], "name"), "Line_4");
    EXPECT_EQ(UserHistory().size(), 2u);

    // The same edits saved with the mark: nothing left to change, nothing can be sent.
    bool sendable = true;
    PickFromContextMenu(m_window->m_list->viewport(), "导入计划…", [&] {
        ChooseFile(withMark);
        WhenModal<CPlantDlg>([&](CPlantDlg* dialog) {
            actions(dialog);
            sendable = dialog->GetDlgItem<QPushButton>(IDOK)->isEnabled();
            dialog->GetDlgItem<QPushButton>(IDCANCEL)->click();
        });
    });
    EXPECT_FALSE(sendable);
    EXPECT_EQ(actionOfMac[macOf(1)], QStringLiteral("不变"));
    EXPECT_EQ(actionOfMac[macOf(3)], QStringLiteral("不变"));
    EXPECT_EQ(actionOfMac[macOf(4)], QStringLiteral("未列出"));

    // A file with a fault names its line and column, and nothing is sent.
    const QString bad = folder + QStringLiteral("/bad.csv");
    QFile badFile(bad);
    ASSERT_TRUE(badFile.open(QIODevice::WriteOnly));
    badFile.write(QByteArray::fromStdString("mac,ip,mask,gateway,ipMode\n" + macOf(0) +
                                            ",10.171.0.300,255.255.0.0,,1\n"));
    badFile.close();
    MessageBoxRecorder boxes;
    PickFromContextMenu(m_window->m_list->viewport(), "导入计划…", [&] { ChooseFile(bad); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.Texts().isEmpty(); }, 3000));
    EXPECT_EQ(boxes.Texts().front(),
              QStringLiteral(
                  "计划文件 %1 第 2 行第 2 列有误：'10.171.0.300' 不是 IP 地址\n没有发送任何设置。")
                  .arg(bad));
    m_window->OnStartScan();
    const size_t scans = simulator.Lines("scan").size();
    m_window->OnTimer(0);
    ASSERT_TRUE(simulator.WaitForLines("scan", scans + 1, 3000));
    EXPECT_EQ(simulator.Lines("set-network").size(), 2u);
}

// The README's pictures: 50 modules on two links sorted by address, the batch dialog and the plan
// dialog. Only with VEMO_SCREENSHOT_DIR set and a display to draw on.
TEST_F(WindowInTheLab, Screenshots) {
    const QString folder = qEnvironmentVariable("VEMO_SCREENSHOT_DIR");
    if (folder.isEmpty() || QGuiApplication::platformName() == QStringLiteral("offscreen")) {
        GTEST_SKIP() << "set VEMO_SCREENSHOT_DIR and run on a display";
    }
    InstallScreenshotLanguage();
    ASSERT_TRUE(MakeLab(2));
    StartSimulator(1, {"--count", "12", "--seed", "1"});
    StartSimulator(2, {"--count", "38", "--seed", "2"});
    ASSERT_NE(OpenWindow(), nullptr);
    m_window->move(0, 0);
    m_window->resize(m_window->width(), 620);
    ASSERT_TRUE(ScanUntilListed(50));
    SortBy(kIp);
    m_window->OnStopScan();
    // The panes' counts follow at the screen's pace.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return m_window->GetDlgItem<QLabel>(IDC_STC_SHOWN)->text() ==
               QCoreApplication::translate("CMainWnd", "显示 %1 / %2").arg(50).arg(50);
    }));
    const auto shoot = [&](const char* name, const QRect& area) {
        QWidget* shown =
            QApplication::activeModalWidget() ? QApplication::activeModalWidget() : m_window.get();
        if (!QTest::qWaitForWindowExposed(shown)) {
            return false;
        }
        for (int round = 0; round < 5; ++round) {
            QApplication::processEvents();  // layout, then the paint it asks for
        }
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .save(ScreenshotPath(folder, name));
    };
    EXPECT_TRUE(shoot("main-window", m_window->frameGeometry()));
    for (int row : {0, 1, 2, 3, 4}) {
        m_window->m_list->selectionModel()->select(
            m_window->m_list->model()->index(row, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    bool shot = false;
    WhenModal<CBatchAddressDlg>([&](CBatchAddressDlg* dialog) {
        dialog->move(160, 150);
        dialog->GetDlgItem<CIPAddressCtrl>(IDC_BATCH_FIRST_IP)->SetAddress(0x0A650164);
        dialog->GetDlgItem<QLineEdit>(IDC_BATCH_NAME_TEMPLATE)
            ->setText(QStringLiteral("Press_{n}"));
        shot = shoot("batch-address-dialog",
                     m_window->frameGeometry().united(dialog->frameGeometry()));
        dialog->EndDialog(IDCANCEL);
    });
    m_window->OnBatchAddress();
    EXPECT_TRUE(shot);

    // The plan dialog over the list exported and edited: an address, a name, a line removed.
    const QString exported = QString::fromStdString(m_lab->WorkDir()) + QStringLiteral("/list.csv");
    ChooseFile(exported);
    m_window->OnExportList();
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Spreadsheet sheet(file.readAll().toStdString());
    const auto column = [](const char* header) {
        return QCoreApplication::translate("ReportColumns", header).toStdString();
    };
    sheet.Cell(2, column("IP地址")) = "10.101.0.77";
    sheet.Cell(4, column("模块名")) = "Line_4";
    sheet.RemoveRow(6);
    QFile edited(exported);
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(QByteArray::fromStdString(sheet.Saved(';', "\r\n", true)));
    edited.close();
    shot = false;
    ChooseFile(exported);
    WhenModal<CPlantDlg>([&](CPlantDlg* dialog) {
        dialog->move(60, 120);
        shot = shoot("plan-dialog", m_window->frameGeometry().united(dialog->frameGeometry()));
        dialog->EndDialog(IDCANCEL);
    });
    m_window->OnImportPlan();
    EXPECT_TRUE(shot);
}

// After "导入计划…" the list is held against the plan: a module that differs is marked with a
// tooltip naming the fields, a planned module that does not answer is a grey row, the found pane
// counts them; the next start does the same, until "清除计划".
TEST_F(WindowInTheLab, AnImportedPlanMarksWhatDiffersAcrossRestartsUntilCleared) {
    ASSERT_TRUE(MakeLab(1));
    StartSimulator(1, {"--count", "3", "--seed", "72"});
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_TRUE(ScanUntilListed(3));
    const auto macOf = [](uint32_t index) { return FormatMac(MakeModule(index, 72).mac); };
    const QString folder = QString::fromStdString(m_lab->WorkDir());
    const QString exported = folder + QStringLiteral("/list.csv");
    PickFromContextMenu(m_window->m_list->viewport(), "导出列表…", [&] { ChooseFile(exported); });
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    Spreadsheet sheet(file.readAll().toStdString());
    ASSERT_EQ(sheet.Rows(), 3u);
    const std::string shownIp = sheet.Cell(sheet.Row("模块MAC", macOf(1)), "IP地址");
    sheet.Cell(sheet.Row("模块MAC", macOf(1)), "IP地址") = "10.172.0.99";
    sheet.Cell(sheet.Row("模块MAC", macOf(2)), "模块MAC") = "02:00:48:00:00:63";  // gone
    const QString plan = folder + QStringLiteral("/plant.csv");
    QFile out(plan);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::fromStdString(sheet.Saved(',', "\r\n", true)));
    out.close();
    PickFromContextMenu(m_window->m_list->viewport(), "导入计划…", [&] {
        ChooseFile(plan);
        WhenModal<CPlantDlg>(
            [](CPlantDlg* dialog) { dialog->GetDlgItem<QPushButton>(IDCANCEL)->click(); });
    });

    const auto rowOf = [&](const std::string& mac) {
        return static_cast<int>(Shown(kMac).indexOf(QString::fromStdString(mac)));
    };
    const auto tip = [&](int row) {
        return m_window->m_list->model()->index(row, kName).data(Qt::ToolTipRole).toString();
    };
    const auto colour = [&](int row) {
        return m_window->m_list->model()
            ->index(row, kName)
            .data(Qt::ForegroundRole)
            .value<QColor>();
    };
    const auto foundPane = [&] { return m_window->GetDlgItem<QLabel>(IDC_STC_FOUND)->text(); };
    const auto expectMarked = [&](const char* when) {
        SCOPED_TRACE(when);
        const int moved = rowOf(macOf(1));
        ASSERT_GE(moved, 0);
        EXPECT_EQ(tip(moved).split(u'\n').first(),
                  QStringLiteral("与计划不符：IP地址 %1（计划 10.172.0.99）")
                      .arg(QString::fromStdString(shownIp)));
        EXPECT_TRUE(colour(moved).isValid());
        EXPECT_NE(colour(moved), colour(rowOf(macOf(0)))) << "a colour of its own";
        const int gone = rowOf("02:00:48:00:00:63");
        ASSERT_GE(gone, 0) << "the missing planned module is a row";
        EXPECT_EQ(tip(gone), QStringLiteral("与计划不符：未找到此模块"));
        EXPECT_EQ(colour(gone), QColor(0x80, 0x80, 0x80)) << "drawn as silent";
        EXPECT_EQ(rowOf(macOf(2)) >= 0, true) << "module 2 answers, unplanned";
        EXPECT_FALSE(tip(rowOf(macOf(0))).contains(QStringLiteral("与计划不符")));
        EXPECT_TRUE(QTest::qWaitFor([&] { return foundPane().contains(QStringLiteral("不符:2")); },
                                    kListedWithinMs))
            << foundPane().toStdString();
    };
    expectMarked("after the import");

    // The next start holds the list against the same plan.
    m_window.reset();
    m_window = StartSteppedWindow();
    m_window->show();
    m_window->OnStartScan();
    m_window->OnTimer(0);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return rowOf(macOf(0)) >= 0 && rowOf(macOf(1)) >= 0 && rowOf(macOf(2)) >= 0; },
        kListedWithinMs));
    expectMarked("after a restart");

    PickFromContextMenu(m_window->m_list->viewport(), "清除计划", [] {});
    EXPECT_LT(rowOf("02:00:48:00:00:63"), 0);
    EXPECT_FALSE(tip(rowOf(macOf(1))).contains(QStringLiteral("与计划不符")));
    EXPECT_FALSE(foundPane().contains(QStringLiteral("不符")));
    m_window.reset();
    m_window = StartSteppedWindow();
    EXPECT_EQ(m_window->m_list->GetItemCount(), 0) << "the plan is forgotten";
}

}  // namespace
