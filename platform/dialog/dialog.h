#pragma once

#include <QDialog>
#include <QRect>
#include <functional>
#include <vector>

#include "platform/dialog/dialog_template.h"
#include "platform/dialog/dialog_units.h"

class CDataExchange;
class QMenu;
class QRadioButton;

// A dialog built from a template: its controls are made in template order (so that order is the
// tab order), placed in dialog units of the template's font, found by number, and moved or grown
// by their resize rules when the client size changes.
class CDialog : public QDialog {
    Q_OBJECT
public:
    explicit CDialog(const DialogTemplate& dialogTemplate, QWidget* parent = nullptr);

    // Initialises the dialog, runs it modally and answers how it ended (IDOK, IDCANCEL, ...).
    int DoModal();
    void EndDialog(int result);

    // Moves values between the controls and the members; false when a validation failed.
    bool UpdateData(bool saveAndValidate = true);

    QWidget* GetDlgItem(int id) const;
    template <typename Widget>
    Widget* GetDlgItem(int id) const {
        return qobject_cast<Widget*>(GetDlgItem(id));
    }
    // The radio buttons of the group that starts at firstId, in template order.
    std::vector<QRadioButton*> RadioGroup(int firstId) const;

    void SetWindowText(const QString& text) { setWindowTitle(text); }
    const DialogBaseUnits& BaseUnits() const { return m_units; }
    QRect DialogUnitsToPixels(const QRect& dialogUnits) const;
    const DialogTemplate& Template() const { return m_template; }

    // The items of the window's menu; it opens on a right click on the dialog's empty area.
    // Null when the template has no system menu.
    QMenu* GetSystemMenu();

protected:
    virtual bool OnInitDialog();  // true: the focus goes to the first tab stop
    virtual void DoDataExchange(CDataExchange* dx);
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnShowWindow(bool show);
    virtual void OnSysCommand(unsigned command);
    virtual void OnTimer(int timerId);
    virtual void DestroyWindow();

    // A message-map entry: a click on button id runs handler.
    template <typename Dialog>
    void MapClicked(int id, void (Dialog::*handler)()) {
        ConnectClicked(id,
                       [dialog = static_cast<Dialog*>(this), handler] { (dialog->*handler)(); });
    }

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct PlacedControl {
        const DialogControl* control;
        QWidget* widget;
        QRect initial;  // pixels
    };

    void BuildControls();
    void ConnectCommandButton(int id, QWidget* widget);
    void ConnectClicked(int id, std::function<void()> handler);
    void ApplyResizeRules();
    void FocusFirstTabStop();
    const PlacedControl* Find(int id) const;

    const DialogTemplate& m_template;
    DialogBaseUnits m_units;
    QSize m_initialClient;
    std::vector<PlacedControl> m_controls;
    QMenu* m_systemMenu = nullptr;
};
