#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

class QLineEdit;

// Four octet fields in one frame. Its value is a 32-bit number whose most significant byte is
// the first octet; a field left blank reads as 0. Typing behaves as people write addresses: a
// third digit moves on to the next octet, a '.' moves on from an octet that holds digits (but
// not again right after such a move), Backspace in an empty octet goes back, and a pasted dotted
// address fills all four octets. An octet over 255 becomes 255, and the operator is told why.
class CIPAddressCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CIPAddressCtrl(QWidget* parent = nullptr);
    ~CIPAddressCtrl() override;

    // Answers the number of fields that are not blank.
    int GetAddress(uint32_t& address) const;
    void SetAddress(uint32_t address);
    void ClearAddress();
    QLineEdit* Field(int octet) const { return m_fields[octet]; }
    // Fills all four octets from a dotted address; anything else changes nothing. Answers
    // whether it was an address.
    bool PasteText(const QString& text, int octet);

signals:
    void addressChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HandleKey(int octet, const QKeyEvent& key);
    void OnOctetEdited(int octet, const QString& text);
    void MoveToNextField(int octet);
    void MoveToPreviousField(int octet);
    // Caps the octet at 255 and tells the operator; answers whether it had to.
    bool ClampField(int octet);
    void ReplacePasteAction(int octet, const QPoint& position);

    std::array<QLineEdit*, 4> m_fields{};
    bool m_bJustAdvanced = false;  // the focus moved on by itself with the last key
};

// The message shown when an octet is over 255.
QString OctetRangeMessage(int typed);
