/*
 * Splits the text at single spaces and joins it again, so runs of spaces survive; words that fit
 * stay unchanged.
 */
#include "gui/widgets/LongWords.h"

#include <QFontMetrics>
#include <QStringList>

QString BreakLongWords(const QString& text, const QFontMetrics& metrics, int width) {
    QString result;
    const QStringList words = text.split(QLatin1Char(' '));
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0)
            result += QLatin1Char(' ');
        const QString& word = words[i];
        if (metrics.horizontalAdvance(word) <= width) {
            result += word;
            continue;
        }
        for (qsizetype k = 0; k < word.size(); ++k) {
            // A surrogate pair stays whole, since a break inside it would destroy the character.
            if (k > 0 && !word[k].isLowSurrogate())
                result += QChar(0x200B);
            result += word[k];
        }
    }
    return result;
}
