// The grid's text-file loader on arbitrary files, through the real grid (offscreen): a file
// loads or ends in the program's error, never in a crash, a hang or memory without bound, and
// a loaded grid saves and loads again.
#include "FuzzTempDir.h"
#include "grid/ZAVgrid.h"
#include "tools/ZavExceptions.h"

#include <QApplication>
#include <QFile>

#include <cstdlib>
#include <unistd.h>

namespace {
QString g_dir;

void WriteBytes(const QString& path, const uint8_t* data, size_t size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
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
    TZAVStringGrid again;
    try {
        again.LoadFromFile(out);
    } catch (const EConvertError&) {
        // A digit as the delimiter makes "5" + "5" + "5" of the counts line: the format itself
        // cannot read that back, and says so with the program's error.
    }
    return 0;
}
