// The smallest Qt Widgets dialog program: the yardstick for vemo's start-up. It reports its first
// show through the same logging route as vemo's main window. With --chinese its texts are
// Chinese, as vemo's are, so that it also pays for finding and loading a CJK font: the fair
// anchor.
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
    const bool chinese = application.arguments().contains(QStringLiteral("--chinese"));
    MinimalDialog dialog;
    auto* label = new QLabel(
        chinese ? QStringLiteral("网络模块搜索与编程") : QStringLiteral("minimal"), &dialog);
    label->move(10, 10);
    auto* button =
        new QPushButton(chinese ? QStringLiteral("确定") : QStringLiteral("OK"), &dialog);
    button->move(10, 40);
    QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
    dialog.resize(300, 100);
    dialog.exec();
    return 0;
}
