#include "platform/dialog/ip_address_field.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>
#include <memory>

#include "platform/dialog/message_box.h"

namespace {
constexpr int kOctetMax = 255;
constexpr int kOctetDigits = 3;

QLabel* NewDot(QWidget* parent) {
    auto* dot = new QLabel(QStringLiteral("."), parent);
    dot->setAlignment(Qt::AlignCenter);
    return dot;
}

bool IsDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

QString OctetRangeMessage(int typed) {
    return QCoreApplication::translate("CIPAddressCtrl",
                                       "%1 不是有效项。请指定一个介于 0 和 255 之间的值。")
        .arg(typed);
}

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // One validator, owned by the control, serves all four fields. It admits digits only; the
    // range is left to ClampField.
    const auto* digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this);
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            layout->addWidget(NewDot(this));
        }
        auto* field = new QLineEdit(this);
        field->setFrame(false);
        field->setAlignment(Qt::AlignCenter);
        field->setMaxLength(kOctetDigits);
        field->setValidator(digits);
        // The whole control is one tab stop; the other octets are reached by typing or arrows.
        field->setFocusPolicy(octet == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        // Without this policy the line edit would open its own menu, and the request signal
        // connected below would not come.
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        field->installEventFilter(this);
        // textEdited does not report setText, so SetAddress and ClampField can write a field
        // without moving the focus or checking again. textChanged reports both, so one SetAddress
        // can emit addressChanged up to four times, with the address half written in between.
        connect(field, &QLineEdit::textEdited, this,
                [this, octet](const QString& text) { OnOctetEdited(octet, text); });
        connect(field, &QLineEdit::textChanged, this, &CIPAddressCtrl::addressChanged);
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, octet](const QPoint& position) { ReplacePasteAction(octet, position); });
        layout->addWidget(field, 1);
        m_fields[octet] = field;
    }
    setFocusProxy(m_fields[0]);
}

// The octet fields outlive this part of the object: QWidget's destructor takes their focus away,
// which must no longer reach a control that is half gone.
CIPAddressCtrl::~CIPAddressCtrl() {
    for (QLineEdit* field : m_fields) {
        field->removeEventFilter(this);
        disconnect(field, nullptr, this, nullptr);
    }
}

// A blank field still takes its place as 0: the octets 10, 1, blank, 7 give 0x0A010007 and the
// answer 3. The count is what tells an empty control from 0.0.0.0.
int CIPAddressCtrl::GetAddress(uint32_t& address) const {
    address = 0;
    int filled = 0;
    for (const QLineEdit* field : m_fields) {
        const QString text = field->text();
        // Capped because the extra bits of a larger number would spill into the octet before it.
        const uint32_t octet = text.isEmpty() ? 0 : std::min(text.toUInt(), uint32_t{kOctetMax});
        filled += text.isEmpty() ? 0 : 1;
        address = (address << 8) | octet;
    }
    return filled;
}

void CIPAddressCtrl::SetAddress(uint32_t address) {
    for (int octet = 0; octet < 4; ++octet) {
        // The shifts run 24, 16, 8, 0, so 0xC0A80001 is written as 192, 168, 0, 1.
        m_fields[octet]->setText(QString::number((address >> (24 - 8 * octet)) & 0xFF));
    }
}

void CIPAddressCtrl::ClearAddress() {
    for (QLineEdit* field : m_fields) {
        field->clear();
    }
}

bool CIPAddressCtrl::PasteText(const QString& text, int octet) {
    static const QRegularExpression dotted(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = dotted.match(trimmed);
    if (match.hasMatch()) {
        uint32_t address = 0;
        for (int part = 1; part <= 4; ++part) {
            const uint32_t value = match.captured(part).toUInt();
            if (value > kOctetMax) {
                return false;
            }
            address = address << 8 | value;
        }
        SetAddress(address);
        m_fields[3]->setFocus();
        m_fields[3]->end(false);
        return true;
    }
    // Digits alone go into the octet as if typed, when they fit.
    QLineEdit* field = m_fields[octet];
    // insert replaces the selection, so selected digits do not count: pasting 34 over the selected
    // 2 of 12 makes 2 - 1 + 2 = 3 digits and fits, while with nothing selected it would make 4 and
    // is refused.
    if (IsDigits(trimmed) &&
        field->text().size() - field->selectedText().size() + trimmed.size() <= kOctetDigits) {
        field->insert(trimmed);
        OnOctetEdited(octet, field->text());
        return true;
    }
    return false;
}

// Answering true keeps the key from the line edit; false lets it through as usual.
bool CIPAddressCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    for (int octet = 0; octet < 4; ++octet) {
        if (watched == m_fields[octet]) {
            return HandleKey(octet, *static_cast<QKeyEvent*>(event));
        }
    }
    return false;
}

bool CIPAddressCtrl::HandleKey(int octet, const QKeyEvent& key) {
    // The flag lives for one key press only. After 192 the focus is already in the second octet
    // when the dot arrives; if that octet holds digits from before, the dot would skip it without
    // this flag.
    const bool justAdvanced = m_bJustAdvanced;
    m_bJustAdvanced = false;
    QLineEdit* field = m_fields[octet];
    if (key.matches(QKeySequence::Paste)) {
        PasteText(QApplication::clipboard()->text(), octet);
        return true;
    }
    if (key.key() == Qt::Key_Period) {
        // The dot that people type after three digits ends the octet the field already left.
        if (!justAdvanced && !field->text().isEmpty()) {
            MoveToNextField(octet);
        }
        return true;
    }
    // A selection rules out the move, so in an octet that was just entered and selected whole, the
    // first arrow key only drops the selection and a later one leaves the octet.
    const bool atEnd = field->cursorPosition() == field->text().size() && !field->hasSelectedText();
    if (key.key() == Qt::Key_Right && atEnd) {
        MoveToNextField(octet);
        return true;
    }
    if ((key.key() == Qt::Key_Left && field->cursorPosition() == 0 && !field->hasSelectedText()) ||
        (key.key() == Qt::Key_Backspace && field->text().isEmpty())) {
        MoveToPreviousField(octet);
        return true;
    }
    return false;
}

void CIPAddressCtrl::OnOctetEdited(int octet, const QString& text) {
    // Two digits make at most 99, so only a full octet needs the range check.
    if (text.size() < kOctetDigits) {
        return;
    }
    if (ClampField(octet)) {
        // Back to the corrected octet once the message is closed.
        m_fields[octet]->window()->activateWindow();
        m_fields[octet]->setFocus();
        m_fields[octet]->selectAll();
        return;
    }
    if (octet < 3) {
        MoveToNextField(octet);
        m_bJustAdvanced = true;
    }
}

void CIPAddressCtrl::MoveToNextField(int octet) {
    if (octet < 3) {
        m_fields[octet + 1]->setFocus();
        m_fields[octet + 1]->selectAll();
    }
}

void CIPAddressCtrl::MoveToPreviousField(int octet) {
    if (octet > 0) {
        m_fields[octet - 1]->setFocus();
        m_fields[octet - 1]->end(false);
    }
}

bool CIPAddressCtrl::ClampField(int octet) {
    QLineEdit* field = m_fields[octet];
    const int typed = field->text().toInt();
    if (field->text().isEmpty() || typed <= kOctetMax) {
        return false;
    }
    // The typed number was read before this line because the message quotes it: 300 leaves 255 in
    // the field and 300 in the text.
    field->setText(QString::number(kOctetMax));
    AfxMessageBox(OctetRangeMessage(typed));
    return true;
}

// The standard edit menu, with its paste going through PasteText.
void CIPAddressCtrl::ReplacePasteAction(int octet, const QPoint& position) {
    QLineEdit* field = m_fields[octet];
    // The caller owns the menu that Qt creates here; exec returns only once it is closed, so the
    // actions live long enough.
    std::unique_ptr<QMenu> menu(field->createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QStringLiteral("edit-paste")) {
            // The built-in paste has to go first, or both would run; on its own it would push a
            // dotted address into a field of three digits.
            disconnect(action, &QAction::triggered, nullptr, nullptr);
            connect(action, &QAction::triggered, this,
                    [this, octet] { PasteText(QApplication::clipboard()->text(), octet); });
        }
    }
    menu->exec(field->mapToGlobal(position));
}
