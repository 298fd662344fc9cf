#include "platform/dialog/ip_address_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <algorithm>

namespace {
constexpr int kOctetMax = 255;

QLabel* NewDot(QWidget* parent) {
    auto* dot = new QLabel(QStringLiteral("."), parent);
    dot->setAlignment(Qt::AlignCenter);
    return dot;
}
}  // namespace

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    const auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            layout->addWidget(NewDot(this));
        }
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(3);
        field->setValidator(digits);
        // The whole control is one tab stop; the other octets are reached by typing or arrows.
        field->setFocusPolicy(octet == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        field->installEventFilter(this);
        connect(field, &QLineEdit::textEdited, this, [this, octet](const QString& text) {
            if (text.size() == 3) {
                ClampField(octet);
                MoveToNextField(octet);
            }
        });
        connect(field, &QLineEdit::editingFinished, this, [this, octet] { ClampField(octet); });
        layout->addWidget(field, 1);
        m_fields[octet] = field;
    }
    setFocusProxy(m_fields[0]);
}

// The octet fields outlive this part of the object: QWidget's destructor takes their focus away
// and so emits editingFinished, which must no longer reach a control that is half gone.
CIPAddressCtrl::~CIPAddressCtrl() {
    for (QLineEdit* field : m_fields) {
        field->removeEventFilter(this);
        disconnect(field, nullptr, this, nullptr);
    }
}

int CIPAddressCtrl::GetAddress(uint32_t& address) const {
    address = 0;
    int filled = 0;
    for (const QLineEdit* field : m_fields) {
        const QString text = field->text();
        const uint32_t octet = text.isEmpty() ? 0 : std::min(text.toUInt(), uint32_t{kOctetMax});
        filled += text.isEmpty() ? 0 : 1;
        address = (address << 8) | octet;
    }
    return filled;
}

void CIPAddressCtrl::SetAddress(uint32_t address) {
    for (int octet = 0; octet < 4; ++octet) {
        m_fields[octet]->setText(QString::number((address >> (24 - 8 * octet)) & 0xFF));
    }
}

void CIPAddressCtrl::ClearAddress() {
    for (QLineEdit* field : m_fields) {
        field->clear();
    }
}

bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    for (int octet = 0; octet < 4; ++octet) {
        if (watched != m_fields[octet]) {
            continue;
        }
        QLineEdit* field = m_fields[octet];
        const bool atEnd = field->cursorPosition() == field->text().size();
        if (key->key() == Qt::Key_Period || (key->key() == Qt::Key_Right && atEnd)) {
            MoveToNextField(octet);
            return true;
        }
        if (octet > 0 && ((key->key() == Qt::Key_Left && field->cursorPosition() == 0) ||
                          (key->key() == Qt::Key_Backspace && field->text().isEmpty()))) {
            m_fields[octet - 1]->setFocus();
            m_fields[octet - 1]->end(false);
            return true;
        }
    }
    return false;
}

void CIPAddressCtrl::MoveToNextField(int octet) {
    if (octet < 3) {
        m_fields[octet + 1]->setFocus();
        m_fields[octet + 1]->selectAll();
    }
}

void CIPAddressCtrl::ClampField(int octet) {
    QLineEdit* field = m_fields[octet];
    if (!field->text().isEmpty() && field->text().toUInt() > kOctetMax) {
        field->setText(QString::number(kOctetMax));
    }
}
