// The grid's text-file loader on arbitrary files, through the real grid (offscreen): a file
// loads or ends in the program's error, never in a crash or a hang; the heap's peak follows the
// file and the rows it declares; a loaded grid either saves, loads again and saves into the
// same bytes, or its save is refused (a text or number the format cannot hold) before anything
// is written.
#include "FuzzSupport.h"
#include "core/errors/Exceptions.h"
#include "gui/grid/ListGrid.h"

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    g_dir = QString::fromLocal8Bit(fuzz::MakeTempDir("grid"));
    fuzz::HeapPeak::Install();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString in = g_dir + QStringLiteral("/in.txt"), out = g_dir + QStringLiteral("/out.txt");
    WriteBytes(in, data, size);
    ListGrid grid;
    fuzz::HeapPeak::Reset();
    try {
        grid.LoadFromFile(in);
    } catch (const Exception&) {
        return 0; // a number that is none, an index beyond the grid: the program's error
    }
    // A row costs a few bytes whether it holds anything or not; beyond that, the file's bytes.
    if (fuzz::HeapPeak::Peak() > 64 * 1024 + 256 * size + 32 * std::size_t(grid.RowCount()))
        Fail("the grid's memory outgrows its file");
    try {
        grid.SaveToFile(out);
    } catch (const Exception&) {
        return 0; // a text or number the format cannot hold: refused before anything is written
    }
    const QByteArray saved = ReadBytes(out);
    ListGrid again;
    try {
        again.LoadFromFile(out);
    } catch (const Exception&) {
        Fail("a saved grid does not load");
    }
    again.SaveToFile(out);
    if (ReadBytes(out) != saved)
        Fail("a saved grid loads into another grid");
    return 0;
}
