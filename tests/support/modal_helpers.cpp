#include "tests/support/modal_helpers.h"

#include <QPushButton>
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
