#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

class QLineEdit;

// Four octet fields in one frame. Its value is a 32-bit number whose most significant byte is
// the first octet; a field left blank reads as 0.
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MoveToNextField(int octet);
    void ClampField(int octet);

    std::array<QLineEdit*, 4> m_fields{};
};
