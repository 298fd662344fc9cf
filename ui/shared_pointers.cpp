#include "ui/shared_pointers.h"

CMainWnd* g_pMainWnd = nullptr;
CDeviceSocketList* g_pDeviceSockets = nullptr;
FirmwareImage_tag* g_pFirmwareImage = nullptr;
CUpdateService* g_pUpdateService = nullptr;
CUpdateDlg* g_pUpdateDlg = nullptr;
