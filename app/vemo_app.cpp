#include "app/vemo_app.h"

#include <QCoreApplication>

#include "app/app_logging.h"
#include "firmware/codec/firmware_image.h"
#include "platform/dialog/message_box.h"
#include "platform/instance/instance_channel.h"
#include "platform/instance/instance_lock.h"
#include "platform/net/socket_init.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "ui/language.h"
#include "ui/main_wnd.h"
#include "ui/shared_pointers.h"
#include "ui/update_dlg.h"

Q_LOGGING_CATEGORY(lcApp, "vemo.app", QtWarningMsg)

CvemoApp theApp;

CvemoApp::CvemoApp() = default;
CvemoApp::~CvemoApp() = default;

bool CvemoApp::InitInstance() {
    g_pMainWnd = nullptr;
    g_pFirmwareImage = nullptr;
    g_pUpdateDlg = nullptr;
    g_pUpdateService = nullptr;
    if (!CheckSingleInstance()) {
        return false;
    }
    CWinApp::InitInstance();
    // Names where settings go; only the window's language is kept there.
    QCoreApplication::setOrganizationName(QStringLiteral("应用程序向导生成的本地应用程序"));
    InstallLanguage(ChosenLanguage());
    if (!AfxSocketInit()) {
        AfxMessageBox(LoadString(IDS_SOCKETS_INIT_FAILED));
        m_channel.reset();
        return false;
    }
    {
        CMainWnd dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        TearDownSharedObjects();
        m_pMainWnd = nullptr;
    }
    // The listener goes while the toolkit is still up; the lock stays held until the process ends.
    m_channel.reset();
    return false;
}

bool CvemoApp::CheckSingleInstance() {
    // One name whatever the language, so copies in two languages still find each other.
    const QString title = QString::fromUtf8(SourceString(IDS_MAIN_TITLE));
    const QString lockPath = InstanceLockPath(title);
    qCDebug(lcApp).noquote() << "single-copy lock:" << lockPath;
    const LockResult lock = AcquireInstanceLock(lockPath, m_hMutex);
    if (lock == LockResult::Failed) {
        qCDebug(lcApp) << "no single-copy lock could be made";
        return false;
    }
    if (lock == LockResult::Acquired) {
        m_channel = std::make_unique<InstanceChannel>([]() -> QWidget* { return g_pMainWnd; });
        if (!m_channel->Listen(InstanceSocketPath(title))) {
            qCDebug(lcApp) << "a second copy will not be able to reach this one";
        }
        return true;
    }
    const QString answer = AskRunningCopyToActivate(InstanceSocketPath(title));
    qCDebug(lcApp).noquote() << "another copy runs; its answer:" << answer;
    m_hMutex = -1;
    return false;
}

// Releases, in this order, the loaded image, then the update dialog with its update job and the
// job's firmware service; the main window and its sockets go after, when the caller's window
// object is destroyed. Each pointer is null once what it names is gone.
void CvemoApp::TearDownSharedObjects() {
    delete g_pFirmwareImage;
    g_pFirmwareImage = nullptr;
    delete g_pUpdateDlg;
    g_pUpdateDlg = nullptr;
    g_pUpdateService = nullptr;  // it went with the dialog's job
}
