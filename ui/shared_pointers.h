#pragma once

// The window's shared pointers, through which its parts reach each other and its enable rules
// read what exists. Touched only on the user-interface thread; each is null once what it names
// is gone. Nothing below the window's shell reads them: the update job and the sockets are
// handed to what uses them.

class CMainWnd;
class CDeviceSocketList;
struct FirmwareImage_tag;
class CUpdateService;
class CUpdateDlg;

extern CMainWnd* g_pMainWnd;                 // not owning; set by the main window's constructor,
                                             // cleared by its destructor
extern CDeviceSocketList* g_pDeviceSockets;  // not owning; the main window's list while it lives
extern FirmwareImage_tag* g_pFirmwareImage;  // owning; non-null exactly while an image is loaded
extern CUpdateService* g_pUpdateService;     // the update job's service; non-null exactly while
                                             // the service runs
extern CUpdateDlg* g_pUpdateDlg;             // owning; created at the first press of 1003
