#include "platform/dialog/dialog.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "platform/dialog/control_factory.h"
#include "platform/dialog/data_exchange.h"
#include "platform/dialog/dialog_logging.h"
#include "platform/dialog/window_owner.h"

namespace {

Qt::WindowFlags FlagsFor(unsigned styles) {
    // An application window has a taskbar button of its own; a dialog belongs to its owner.
    const Qt::WindowType type = (styles & kAppWindow) != 0 ? Qt::Window : Qt::Dialog;
    Qt::WindowFlags flags = type | Qt::WindowTitleHint | Qt::CustomizeWindowHint;
    if ((styles & kSystemMenu) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if ((styles & kMinMaxBoxes) != 0) {
        flags |= Qt::WindowMinMaxButtonsHint;
    }
    if ((styles & kResizable) == 0) {
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    }
    return flags;
}

struct Span {
    int start;
    int length;
};

// Where a control's extent along one axis goes when the client grows by change pixels.
Span Follows(Follow rule, Span initial, int change) {
    switch (rule) {
        case Follow::Move:
            return {initial.start + change, initial.length};
        case Follow::Grow:
            return {initial.start, std::max(0, initial.length + change)};
        case Follow::Fixed:
            break;
    }
    return initial;
}

}  // namespace

CDialog::CDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent, FlagsFor(dialogTemplate.windowStyles)), m_template(dialogTemplate) {
    setFont(TemplateFont(m_template.fontName, m_template.pointSize));
    m_units = BaseUnitsOf(font());
    setWindowTitle(QCoreApplication::translate(kTemplateContext, m_template.caption));
    m_initialClient = QSize(m_units.ToPixelsX(m_template.cx), m_units.ToPixelsY(m_template.cy));
    BuildControls();
    if ((m_template.windowStyles & kResizable) != 0) {
        resize(m_initialClient);
    } else {
        setFixedSize(m_initialClient);
    }
}

void CDialog::BuildControls() {
    m_controls.reserve(m_template.controls.size());
    for (const DialogControl& control : m_template.controls) {
        QWidget* widget = CreateControl(control, this);
        const QRect placed = m_units.ToPixels(control.x, control.y, control.cx, control.cy);
        widget->setGeometry(placed);
        m_controls.push_back({&control, widget, placed});
        ConnectCommandButton(control.id, widget);
    }
}

// Buttons numbered IDOK and IDCANCEL send the dialog's own OK and Cancel commands.
void CDialog::ConnectCommandButton(int id, QWidget* widget) {
    auto* button = qobject_cast<QPushButton*>(widget);
    if (button == nullptr) {
        return;
    }
    if (id == IDOK) {
        connect(button, &QPushButton::clicked, this, [this] { OnOK(); });
    } else if (id == IDCANCEL) {
        connect(button, &QPushButton::clicked, this, [this] { OnCancel(); });
    }
}

void CDialog::ConnectClicked(int id, std::function<void()> handler) {
    connect(GetDlgItem<QPushButton>(id), &QPushButton::clicked, this, std::move(handler));
}

int CDialog::DoModal() {
    TakeSafeOwner(this);
    if (OnInitDialog()) {
        FocusFirstTabStop();
    }
    qCDebug(lcDialog).noquote() << "dialog opened:" << windowTitle();
    const int result = exec();
    qCDebug(lcDialog).noquote() << "dialog closed:" << windowTitle() << "result" << result;
    DestroyWindow();
    return result;
}

void CDialog::EndDialog(int result) {
    done(result);
}

bool CDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.Failed();
}

QWidget* CDialog::GetDlgItem(int id) const {
    const PlacedControl* placed = Find(id);
    return placed ? placed->widget : nullptr;
}

std::vector<QRadioButton*> CDialog::RadioGroup(int firstId) const {
    std::vector<QRadioButton*> group;
    const PlacedControl* first = Find(firstId);
    if (first == nullptr) {
        return group;
    }
    for (auto it = m_controls.begin() + (first - m_controls.data()); it != m_controls.end(); ++it) {
        const bool startsNewGroup = it->control != first->control && (it->control->styles & kGroup);
        if (startsNewGroup || it->control->kind != ControlKind::RadioButton) {
            break;
        }
        group.push_back(static_cast<QRadioButton*>(it->widget));
    }
    return group;
}

QRect CDialog::DialogUnitsToPixels(const QRect& dialogUnits) const {
    return m_units.ToPixels(dialogUnits.x(), dialogUnits.y(), dialogUnits.width(),
                            dialogUnits.height());
}

QMenu* CDialog::GetSystemMenu() {
    if ((m_template.windowStyles & kSystemMenu) == 0) {
        return nullptr;
    }
    if (m_systemMenu == nullptr) {
        m_systemMenu = new QMenu(this);
    }
    return m_systemMenu;
}

bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::DoDataExchange(CDataExchange* /*dx*/) {}

void CDialog::OnOK() {
    if (UpdateData(true)) {
        EndDialog(IDOK);
    }
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::OnShowWindow(bool /*show*/) {}

void CDialog::OnSysCommand(unsigned /*command*/) {}

void CDialog::OnTimer(int /*timerId*/) {}

void CDialog::DestroyWindow() {
    hide();
}

void CDialog::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QDialog::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Enter:
        case Qt::Key_Return:
            if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
                focused->click();
                return;
            }
            for (const PlacedControl& placed : m_controls) {
                auto* button = qobject_cast<QPushButton*>(placed.widget);
                if (button && button->isDefault()) {
                    if (button->isEnabled()) {
                        button->click();
                    }
                    return;
                }
            }
            OnOK();
            return;
        case Qt::Key_Escape:
            OnCancel();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void CDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplyResizeRules();
}

void CDialog::ApplyResizeRules() {
    const int dx = width() - m_initialClient.width();
    const int dy = height() - m_initialClient.height();
    for (const PlacedControl& placed : m_controls) {
        const ResizeRule rule = placed.control->resize;
        const QRect& r = placed.initial;
        const Span across = Follows(rule.horizontal, {r.x(), r.width()}, dx);
        const Span down = Follows(rule.vertical, {r.y(), r.height()}, dy);
        placed.widget->setGeometry(across.start, down.start, across.length, down.length);
    }
}

void CDialog::FocusFirstTabStop() {
    for (const PlacedControl& placed : m_controls) {
        const bool tabStop = placed.control->styles & kTabStop;
        if (tabStop && placed.widget->isEnabled()) {
            placed.widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void CDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        OnShowWindow(true);
    }
}

void CDialog::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    if (!event->spontaneous()) {
        OnShowWindow(false);
    }
}

void CDialog::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = m_systemMenu;
    if (menu == nullptr || menu->isEmpty() || childAt(event->pos()) != nullptr) {
        QDialog::contextMenuEvent(event);
        return;
    }
    if (const QAction* chosen = menu->exec(event->globalPos())) {
        OnSysCommand(chosen->data().toUInt());
    }
}

void CDialog::timerEvent(QTimerEvent* event) {
    OnTimer(event->timerId());
}

const CDialog::PlacedControl* CDialog::Find(int id) const {
    if (id == kNoControlId) {
        return nullptr;
    }
    for (const PlacedControl& placed : m_controls) {
        if (placed.control->id == id) {
            return &placed;
        }
    }
    return nullptr;
}
