/*
 * Converts the grid's text between bytes and strings, cuts it into lines and reads integers from
 * it. Encode and Decode depend on each other: Encode runs its own result through Decode and falls
 * back to marked UTF-8 when the text would not come back the same, so a change to Decode's
 * detection also changes what Encode writes. StrToInt either returns a value in int range or
 * throws.
 */
#include "gui/grid/GridTextFile.h"

#include "core/errors/Exceptions.h"
#include "core/text/Windows1252.h"

#include <QStringDecoder>

#include <limits>

namespace {

// The code page's characters are all in the Basic Multilingual Plane: one UTF-16 unit each.
char16_t FromByte(unsigned char byte) {
    return static_cast<char16_t>(FromWindows1252(byte));
}

[[noreturn]] void NotAnInteger(const QString& text) {
    throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
}

} // namespace

namespace GridText {

QByteArray Encode(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar ch : text) {
        const int byte = ToWindows1252(ch.unicode());
        if (byte < 0)
            return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        bytes.append(static_cast<char>(byte));
    }
    // Bytes that Decode would take for UTF-8 ("Ã¤" is C3 A4, "ä" in UTF-8) must go out as UTF-8.
    if (Decode(bytes) != text)
        return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return bytes;
}

QString Decode(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // One byte-order mark is the file's; a second one is text (U+FEFF) and stays.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return utf8.decode(bytes.mid(3));
    }
    bool ascii = true;
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Pure ASCII reads the same in both encodings, so the trial decoding is left to bytes of 0x80
    // and above.
    if (!ascii) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() returns a lazy result; assigning it to a QString runs the conversion, so
        // hasError() has its answer only afterwards. Stateless makes a sequence cut off at the end
        // count as an error.
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = QChar(FromByte(static_cast<unsigned char>(bytes[i])));
    return text;
}

// "a", CR, LF, "b" gives two lines, and a CR at the very end adds no empty third one. An LF
// without a CR before it stays inside its line.
QStringList SplitLines(const QString& text) {
    QStringList lines;
    qsizetype end = text.indexOf(QChar(26));
    if (end < 0)
        end = text.size();
    qsizetype start = 0;
    while (start < end) {
        qsizetype cr = text.indexOf(QChar(13), start);
        if (cr < 0 || cr > end)
            cr = end;
        lines.append(text.mid(start, cr - start));
        start = cr + 1;
        if (start < end && text.at(start) == QChar(10))
            ++start;
    }
    return lines;
}

int StrToInt(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text.at(i) == QLatin1Char('0') &&
               (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        NotAnInteger(text);
    long long value = 0;
    // The magnitude is collected as a positive number, so a negative one may reach 2147483648, one
    // more than a positive one. Hexadecimal follows the same limit: "$FFFFFFFF" is refused, not
    // read as -1.
    const long long limit =
        negative ? -static_cast<long long>(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    for (; i < text.size(); ++i) {
        const char16_t ch = text.at(i).unicode();
        int digit = -1;
        if (ch >= u'0' && ch <= u'9')
            digit = ch - u'0';
        else if (base == 16 && ch >= u'a' && ch <= u'f')
            digit = ch - u'a' + 10;
        else if (base == 16 && ch >= u'A' && ch <= u'F')
            digit = ch - u'A' + 10;
        if (digit < 0)
            NotAnInteger(text);
        // "-$1F" gives 1, then 1 * 16 + 15 = 31, and returns -31. Testing the limit after each
        // digit keeps long input from overflowing `value`.
        value = value * base + digit;
        if (value > limit)
            NotAnInteger(text);
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace GridText
