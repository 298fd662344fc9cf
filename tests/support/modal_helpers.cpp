#include "tests/support/modal_helpers.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace {
constexpr int kPollMs = 5;
}

QObject& PendingWatchers() {
    static QObject watchers;
    return watchers;
}

void CancelPendingWatchers() {
    qDeleteAll(PendingWatchers().children());
}

void WhenTrue(std::function<bool()> matchAndAct, int timeoutMs) {
    auto* poll = new QTimer(&PendingWatchers());
    auto remaining = std::make_shared<int>(std::max(1, timeoutMs / kPollMs));
    QObject::connect(poll, &QTimer::timeout, poll, [poll, remaining, matchAndAct] {
        if (matchAndAct() || --*remaining <= 0) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(kPollMs);
}

MessageBoxRecorder::MessageBoxRecorder() {
    auto* poll = new QTimer;
    m_poll = poll;
    QObject::connect(poll, &QTimer::timeout, poll, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        m_boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        box->button(QMessageBox::Ok)->click();
    });
    poll->start(kPollMs);
}

MessageBoxRecorder::~MessageBoxRecorder() {
    delete m_poll;
}

QStringList MessageBoxRecorder::Texts() const {
    QStringList texts;
    for (const Box& box : m_boxes) {
        texts << box.text;
    }
    return texts;
}

void PickFromContextMenu(QWidget* viewport, const char* text, const std::function<void()>& then) {
    WhenPopup<QMenu>([text, then](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->text() == QString::fromUtf8(text)) {
                menu->setActiveAction(action);
            }
        }
        if (then) {
            then();
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            viewport->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(viewport, &event);
}
