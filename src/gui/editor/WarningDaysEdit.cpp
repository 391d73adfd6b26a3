/*
 * Splits the check of typed text in two: validate lets unfinished or out-of-range entries stand as
 * Intermediate, and fixup later turns them into a valid number.
 */
#include "gui/editor/WarningDaysEdit.h"

#include <QRegularExpression>

#include <algorithm>

QValidator::State WarningDaysEdit::validate(QString& input, int&) const {
    static const QRegularExpression typed(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]{0,2}")));
    if (input.size() > 2 || !typed.match(input).hasMatch())
        return QValidator::Invalid;
    bool isNumber = false;
    const int value = input.toInt(&isNumber);
    return isNumber && value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

// Text that holds no number, such as an empty field or a lone minus, becomes the minimum.
void WarningDaysEdit::fixup(QString& input) const {
    bool isNumber = false;
    const int value = input.toInt(&isNumber);
    input = QString::number(isNumber ? std::clamp(value, minimum(), maximum()) : minimum());
}
