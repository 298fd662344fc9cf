#pragma once

class CMainWnd;
class QMenu;

// The device list's "更新所选设备固件": update-one to each selected record through its own
// socket, each added to the update report. Enabled while an image is loaded and the service runs.
void AddUpdateSelectedItem(QMenu& menu, CMainWnd& window);
void UpdateSelectedDevices(CMainWnd& window);
