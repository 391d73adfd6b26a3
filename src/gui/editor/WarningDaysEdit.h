// The field of the warning days: any number of up to two characters may be typed; it is brought
// into the range when the field is left (20 becomes 14, -3 becomes 0), not refused key by key.
#pragma once

#include <QSpinBox>

class WarningDaysEdit final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};
