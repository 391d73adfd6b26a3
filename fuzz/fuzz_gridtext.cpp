// The grid text file's pure pieces on arbitrary bytes: decoding, line splitting, the integer
// rule. A text the grid writes must read back as the same text.
#include "core/errors/Exceptions.h"
#include "gui/grid/GridTextFile.h"

#include <cstdio>
#include <cstdlib>

namespace {
[[noreturn]] void Fail(const char* what, const QString& text) {
    std::fprintf(stderr, "invariant broken: %s for '%s'\n", what, text.toUtf8().constData());
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = GridText::Decode(bytes);
    if (GridText::Decode(GridText::Encode(text)) != text)
        Fail("a written text reads back as another", text);
    const QStringList lines = GridText::SplitLines(text);
    for (const QString& line : lines) {
        if (line.contains(QChar(13)) || line.contains(QChar(26)))
            Fail("a line holds a line end", line);
        try {
            const int value = GridText::StrToInt(line);
            if (GridText::StrToInt(QString::number(value)) != value)
                Fail("an integer does not read back", line);
        } catch (const EConvertError&) {
        }
    }
    return 0;
}
