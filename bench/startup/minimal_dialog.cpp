// The smallest Qt Widgets dialog program: the yardstick for vemo's start-up. It reports its first
// show through the same logging route as vemo's main window.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShowEvent>

Q_LOGGING_CATEGORY(lcUi, "vemo.ui", QtWarningMsg)

namespace {
class MinimalDialog : public QDialog {
protected:
    void showEvent(QShowEvent* event) override {
        QDialog::showEvent(event);
        qCDebug(lcUi) << "main window shown";
    }
};
}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    MinimalDialog dialog;
    auto* label = new QLabel(QStringLiteral("minimal"), &dialog);
    label->move(10, 10);
    auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
    button->move(10, 40);
    QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.resize(300, 100);
    dialog.exec();
    return 0;
}
