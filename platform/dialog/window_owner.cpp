#include "platform/dialog/window_owner.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {
QWindow* ModalOwnerFor(const QWidget* window) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal->window() == window) {
        return nullptr;
    }
    return modal->window()->windowHandle();
}
}  // namespace

void TakeSafeOwner(QWidget* window) {
    if (window->parentWidget() != nullptr) {
        return;
    }
    QWindow* owner = ModalOwnerFor(window);
    if (owner == nullptr && window->windowHandle() == nullptr) {
        return;  // no owner to give, none to take back
    }
    window->winId();  // the owner is a property of the window's handle
    window->windowHandle()->setTransientParent(owner);
}
