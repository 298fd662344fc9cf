#include "platform/dialog/control_factory.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/dialog/ip_address_field.h"
#include "platform/dialog/list_control.h"

namespace {

QWidget* NewButton(const QString& text, unsigned styles, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    // The dialog decides what Enter does, as the Windows dialog manager does.
    button->setAutoDefault(false);
    button->setDefault((styles & kDefaultButton) != 0);
    return button;
}

QWidget* NewLabel(const QString& text, bool sunken, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    if (sunken) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        label->setWordWrap(true);
    }
    return label;
}

QWidget* NewEdit(unsigned styles, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setFrame((styles & kBorder) != 0);
    edit->setReadOnly((styles & kReadOnly) != 0);
    return edit;
}

QWidget* NewMultiLineEdit(unsigned styles, QWidget* parent) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setReadOnly((styles & kReadOnly) != 0);
    if ((styles & kBorder) == 0) {
        edit->setFrameStyle(QFrame::NoFrame);
    }
    if ((styles & kAutoHScroll) != 0) {
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    if ((styles & kNoScrollBars) != 0) {
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    return edit;
}

QWidget* NewIcon(const QString& resource, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setScaledContents(true);
    label->setPixmap(QIcon(resource).pixmap(64, 64));
    return label;
}

QWidget* NewWidget(const DialogControl& control, QWidget* parent) {
    const QString text = control.kind == ControlKind::Icon
                             ? QString::fromUtf8(control.text)
                             : QCoreApplication::translate(kTemplateContext, control.text);
    switch (control.kind) {
        case ControlKind::PushButton:
            return NewButton(text, control.styles, parent);
        case ControlKind::RadioButton:
            return new QRadioButton(text, parent);
        case ControlKind::CheckBox:
            return new QCheckBox(text, parent);
        case ControlKind::GroupBox:
            return new QGroupBox(text, parent);
        case ControlKind::Label:
            return NewLabel(text, false, parent);
        case ControlKind::Pane:
            return NewLabel(text, true, parent);
        case ControlKind::Edit:
            return NewEdit(control.styles, parent);
        case ControlKind::MultiLineEdit:
            return NewMultiLineEdit(control.styles, parent);
        case ControlKind::ListView:
            return new CListCtrl(parent);
        case ControlKind::IpAddress:
            return new CIPAddressCtrl(parent);
        case ControlKind::Icon:
            return NewIcon(text, parent);
    }
    return new QWidget(parent);
}

bool TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::GroupBox:
        case ControlKind::Label:
        case ControlKind::Pane:
        case ControlKind::Icon:
            return false;
        default:
            return true;
    }
}

}  // namespace

QWidget* CreateControl(const DialogControl& control, QWidget* parent) {
    QWidget* widget = NewWidget(control, parent);
    if (!TakesFocus(control.kind)) {
        widget->setFocusPolicy(Qt::NoFocus);
    } else if (control.kind != ControlKind::IpAddress) {
        widget->setFocusPolicy((control.styles & kTabStop) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
    }
    widget->setEnabled((control.styles & kDisabled) == 0);
    return widget;
}
