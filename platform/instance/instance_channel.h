#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class InstanceListener;

// The running copy listens here; a second copy asks it to bring its main window forward.
// mainWindow answers the window to move, or null while there is none.
class InstanceChannel : public QObject {
public:
    explicit InstanceChannel(std::function<QWidget*()> mainWindow, QObject* parent = nullptr);
    ~InstanceChannel() override;
    bool Listen(const QString& path);

    // The answer to one request line, its newline included; empty when the request is not one
    // (the peer is then dropped unanswered).
    QByteArray Answer(const QByteArray& request);

private:
    std::function<QWidget*()> m_mainWindow;
    std::unique_ptr<InstanceListener> m_listener;
};

// What a request or an answer may hold at most, its newline included.
inline constexpr qint64 kInstanceMessageLimit = 64;
// How long either side waits for the other's line.
inline constexpr int kInstanceAnswerTimeoutMs = 2000;
inline constexpr char kInstanceActivateRequest[] = "activate\n";

// The second copy's side: asks the first copy and waits briefly for its answer (empty when none
// came).
QString AskRunningCopyToActivate(const QString& path);

// Moves the window to the top-left corner keeping its size, restores and activates it.
void BringWindowForward(QWidget* window);
