// The pieces of the grid's text file that need no widget: the 8-bit encoding, line splitting
// and the integer reading rule.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace GridText {

// Windows-1252 bytes of `text`; when some character has no place in Windows-1252 the whole text
// is written as UTF-8 with a byte-order mark instead, so that nothing is replaced by "?".
QByteArray Encode(const QString& text);
// UTF-8 when the bytes carry a byte-order mark or are valid UTF-8 with multi-byte sequences;
// Windows-1252 otherwise.
QString Decode(const QByteArray& bytes);
// Lines as a Pascal text file reads them: a line ends at CR, an LF directly after it is
// skipped, character 26 ends the file. A final line without CR counts as a line.
QStringList SplitLines(const QString& text);
// Decimal with optional sign and leading blanks, or hexadecimal with "$" or "0x", 32-bit; else
// EConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString& text);

} // namespace GridText
