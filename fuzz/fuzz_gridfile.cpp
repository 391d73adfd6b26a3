// The grid's text-file loader on arbitrary files, through the real grid (offscreen): a file
// loads or ends in the program's error, never in a crash, a hang or memory without bound, and
// a loaded grid saves and loads again into the same grid: saving that gives the same bytes.
// Texts holding a line break or character 26 are left out of that comparison: the format has
// no way to write them.
#include "FuzzSupport.h"
#include "grid/ZAVgrid.h"
#include "tools/ZavExceptions.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
QString g_dir;

void WriteBytes(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Writable(const QString& text) {
    return !text.contains(QChar(13)) && !text.contains(QChar(10)) && !text.contains(QChar(26));
}

// Whether the format can hold every text of the grid.
bool WritableGrid(const TZAVStringGrid& grid) {
    if (!Writable(grid.Caption1()) || !Writable(grid.Caption2()))
        return false;
    for (int r = 0; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColCount(); ++c)
            if (!Writable(grid.Cells(c, r)))
                return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    g_dir = QString::fromLocal8Bit(fuzz::MakeTempDir("grid"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = g_dir + QStringLiteral("/in.txt"), out = g_dir + QStringLiteral("/out.txt");
    WriteBytes(in, data, size);
    TZAVStringGrid grid;
    try {
        grid.LoadFromFile(in);
    } catch (const Exception&) {
        return 0; // a number that is none, an index beyond the grid: the program's error
    }
    grid.SaveToFile(out);
    const QByteArray saved = ReadBytes(out);
    TZAVStringGrid again;
    try {
        again.LoadFromFile(out);
    } catch (const EConvertError&) {
        // A digit as the delimiter makes "5" + "5" + "5" of the counts line: the format itself
        // cannot read that back, and says so with the program's error.
        return 0;
    }
    // A few bytes can declare two million rows; comparing such a grid would take most of the
    // run's time for one input.
    if (qint64(grid.RowCount()) * grid.ColCount() > 100000 || !WritableGrid(grid))
        return 0;
    again.SaveToFile(out);
    if (ReadBytes(out) != saved)
        Fail("a saved grid loads into another grid");
    return 0;
}
