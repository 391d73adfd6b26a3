// Data files as Windows editors save "Unicode" text: UTF-16 after its byte-order mark.
#pragma once

#include <QByteArray>
#include <QString>

inline QByteArray utf16(const QString& text, bool bigEndian = false) {
    QByteArray bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}
