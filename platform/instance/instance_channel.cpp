#include "platform/instance/instance_channel.h"

#include <QWidget>

#include "platform/instance/instance_listener.h"

InstanceChannel::InstanceChannel(std::function<QWidget*()> mainWindow, QObject* parent)
    : QObject(parent),
      m_mainWindow(std::move(mainWindow)),
      m_listener(std::make_unique<InstanceListener>(*this)) {}

InstanceChannel::~InstanceChannel() = default;

bool InstanceChannel::Listen(const QString& path) {
    return m_listener->Listen(path);
}

QByteArray InstanceChannel::Answer(const QByteArray& request) {
    if (request != kInstanceActivateRequest) {
        return {};
    }
    QWidget* window = m_mainWindow();
    if (window == nullptr) {
        return QByteArrayLiteral("no window\n");
    }
    BringWindowForward(window);
    const QPoint at = window->frameGeometry().topLeft();
    return QStringLiteral("moved %1 %2\n").arg(at.x()).arg(at.y()).toUtf8();
}

void BringWindowForward(QWidget* window) {
    if (window->isMinimized()) {
        // Back to what it was before, maximised included.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    }
    // Moving a maximised window would give it back its normal size.
    if (!window->isMaximized() && !window->isFullScreen()) {
        window->move(0, 0);
    }
    window->raise();
    window->activateWindow();
}
