#pragma once

// The process-wide pointers through which the layers reach each other. All of them are touched
// only on the user-interface thread.

class CMainWnd;
class CDeviceSocketList;
struct FirmwareImage_tag;
class CUpdateService;
class CUpdateDlg;

extern CMainWnd* g_pMainWnd;                 // not owning; set by the main window's constructor
extern CDeviceSocketList* g_pDeviceSockets;  // not owning; set by the socket list's constructor
extern FirmwareImage_tag* g_pFirmwareImage;  // owning; non-null exactly while an image is loaded
extern CUpdateService* g_pUpdateService;     // owning; non-null exactly while the service runs
extern CUpdateDlg* g_pUpdateDlg;             // owning; created at the first press of 1003
