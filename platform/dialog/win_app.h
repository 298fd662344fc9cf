#pragma once

class QWidget;

// The application object: one global instance, constructed before main, whose InitInstance the
// entry point calls once the toolkit is up.
class CWinApp {
public:
    CWinApp();
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Answers false when the process should end instead of entering a loop of its own.
    virtual bool InitInstance() { return true; }

    QWidget* m_pMainWnd = nullptr;
};

// Brings up the toolkit, then runs the application object's InitInstance and, only when that
// answers true, an event loop. Answers the process's exit status.
int AfxWinMain(int argc, char** argv);
