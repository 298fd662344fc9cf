#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <vector>

// Polls from the event loop until matchAndAct answers true, or the time limit passes. Set up
// before a call that blocks in a modal loop.
void WhenTrue(std::function<bool()> matchAndAct, int timeoutMs);

// Stops every watcher still polling; each test ends with this, so none outlives its test.
void CancelPendingWatchers();

// Runs action once on the first visible modal window of type Window.
template <typename Window>
void WhenModal(std::function<void(Window*)> action, int timeoutMs = 5000) {
    WhenTrue(
        [action] {
            auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
            if (window == nullptr || !window->isVisible()) {
                return false;
            }
            action(window);
            return true;
        },
        timeoutMs);
}

// Runs action once on the first visible popup (a menu) of type Popup.
template <typename Popup>
void WhenPopup(std::function<void(Popup*)> action, int timeoutMs = 5000) {
    WhenTrue(
        [action] {
            auto* popup = qobject_cast<Popup*>(QApplication::activePopupWidget());
            if (popup == nullptr || !popup->isVisible()) {
                return false;
            }
            action(popup);
            return true;
        },
        timeoutMs);
}

// A right-click on the viewport, then the menu item with this text chosen with the keyboard;
// then() runs while the menu is open, before the item does, to set up what the item opens.
void PickFromContextMenu(QWidget* viewport, const char* text, const std::function<void()>& then);

// Records every message box that opens while it lives, and closes each with OK.
class MessageBoxRecorder {
public:
    struct Box {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<Box>& Boxes() const { return m_boxes; }
    QStringList Texts() const;

private:
    QObject* m_poll;
    std::vector<Box> m_boxes;
};
