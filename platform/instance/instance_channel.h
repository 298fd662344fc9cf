#pragma once

#include <QLocalServer>
#include <QString>
#include <functional>

class QLocalSocket;
class QWidget;

// The running copy listens here; a second copy asks it to bring its main window forward.
// mainWindow answers the window to move, or null while there is none.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    explicit InstanceChannel(std::function<QWidget*()> mainWindow, QObject* parent = nullptr);
    bool Listen(const QString& path);

private:
    void OnConnection();
    void OnRequest(QLocalSocket* peer);

    std::function<QWidget*()> m_mainWindow;
    QLocalServer m_server;
};

// The second copy's side: asks the first copy and waits briefly for its answer (empty when none
// came).
QString AskRunningCopyToActivate(const QString& path);

// Moves the window to the top-left corner keeping its size, restores and activates it.
void BringWindowForward(QWidget* window);
