#pragma once

#include <memory>

#include "platform/dialog/win_app.h"

class InstanceChannel;

// The application object: one copy at a time, a socket check, then the main window run modally.
class CvemoApp : public CWinApp {
public:
    CvemoApp();
    ~CvemoApp() override;

    bool InitInstance() override;  // always false: the main window's run is the only loop

private:
    bool CheckSingleInstance();
    static void TearDownSharedObjects();

    int m_hMutex = -1;  // the single-copy lock; held until the process ends
    std::unique_ptr<InstanceChannel> m_channel;
};

extern CvemoApp theApp;
