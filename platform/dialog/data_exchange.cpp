#include "platform/dialog/data_exchange.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include "platform/dialog/ip_address_field.h"
#include "platform/dialog/message_box.h"

QWidget* CDataExchange::PrepareCtrl(int id) {
    m_lastControl = m_pDlgWnd->GetDlgItem(id);
    return m_lastControl;
}

void CDataExchange::Fail() {
    m_bFailed = true;
    if (m_lastControl == nullptr) {
        return;
    }
    m_lastControl->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(m_lastControl)) {
        edit->selectAll();
    }
}

QString MinMaxIntMessage(int minimum, int maximum) {
    return QCoreApplication::translate("CDataExchange", "请输入一个 %1 至 %2 之间的整数。")
        .arg(minimum)
        .arg(maximum);
}

QString MaxCharsMessage(int maximum) {
    return QCoreApplication::translate("CDataExchange", "输入的字符请不要多于 %1 个。")
        .arg(maximum);
}

void DDX_Check(CDataExchange* dx, int id, bool& value) {
    if (dx->Failed()) {
        return;
    }
    dx->PrepareCtrl(id);
    auto* box = dx->m_pDlgWnd->GetDlgItem<QCheckBox>(id);
    if (box == nullptr) {
        return;
    }
    if (dx->m_bSaveAndValidate) {
        value = box->isChecked();
    } else {
        box->setChecked(value);
    }
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    if (dx->Failed()) {
        return;
    }
    dx->PrepareCtrl(id);
    const std::vector<QRadioButton*> group = dx->m_pDlgWnd->RadioGroup(id);
    if (dx->m_bSaveAndValidate) {
        value = -1;
        for (size_t index = 0; index < group.size(); ++index) {
            if (group[index]->isChecked()) {
                value = static_cast<int>(index);
            }
        }
        return;
    }
    for (size_t index = 0; index < group.size(); ++index) {
        // Exclusive buttons refuse to be cleared, so a value outside the group clears them all
        // only with the exclusivity lifted for the moment.
        QRadioButton* button = group[index];
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(static_cast<int>(index) == value);
        button->setAutoExclusive(exclusive);
    }
}

void DDX_IPAddress(CDataExchange* dx, int id, uint32_t& value) {
    if (dx->Failed()) {
        return;
    }
    auto* field = qobject_cast<CIPAddressCtrl*>(dx->PrepareCtrl(id));
    if (field == nullptr) {
        return;
    }
    if (dx->m_bSaveAndValidate) {
        field->GetAddress(value);
    } else {
        field->SetAddress(value);
    }
}

void DDX_Text(CDataExchange* dx, int id, QString& value) {
    if (dx->Failed()) {
        return;
    }
    QWidget* control = dx->PrepareCtrl(id);
    if (auto* line = qobject_cast<QLineEdit*>(control)) {
        if (dx->m_bSaveAndValidate) {
            value = line->text();
        } else {
            line->setText(value);
        }
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        if (dx->m_bSaveAndValidate) {
            value = text->toPlainText();
        } else {
            text->setPlainText(value);
        }
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
    if (dx->Failed() || !dx->m_bSaveAndValidate) {
        return;
    }
    if (value < minimum || value > maximum) {
        AfxMessageBox(MinMaxIntMessage(minimum, maximum));
        dx->Fail();
    }
}

void DDV_MaxChars(CDataExchange* dx, const QString& value, int maximum) {
    if (dx->Failed()) {
        return;
    }
    if (dx->m_bSaveAndValidate && value.size() > maximum) {
        AfxMessageBox(MaxCharsMessage(maximum));
        dx->Fail();
    } else if (auto* line = qobject_cast<QLineEdit*>(dx->m_lastControl)) {
        line->setMaxLength(maximum);
    }
}
