// The grid with long lists: loading from an ini section, saving to one, saving and loading its
// own text file, and painting one screen. Loading and saving must grow linearly with the rows;
// a paint must cost the same for any count.
#include "BenchTiming.h"

#include "core/store/IniFile.h"
#include "gui/grid/ListGrid.h"

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The editor window's grid: two columns, one fixed header row.
std::unique_ptr<ListGrid> EditorGrid() {
    auto grid = std::make_unique<ListGrid>();
    grid->SetColCount(2);
    grid->SetFixedCols(0);
    grid->SetRowCount(2);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(18);
    grid->SetCellDelimiter(QLatin1Char(','));
    grid->SetColWidths(0, 84);
    grid->SetColWidths(1, 175);
    grid->SetHeaderRow({QStringLiteral("Datum"), QStringLiteral("Termin")});
    grid->resize(273, 277);
    return grid;
}

// A data file whose "Regular" section holds `rows` appointments, dates spread over the year.
std::string MakeDataFile(const QTemporaryDir& dir, int rows) {
    const std::string name = dir.filePath(QStringLiteral("grid%1.ini").arg(rows)).toStdString();
    IniFile ini(name);
    for (int r = 1; r <= rows; ++r) {
        const int day = r % 28 + 1;
        const int month = r % 12 + 1;
        char value[96];
        std::snprintf(value, sizeof value, "%02d.%02d.,Geburtstag von Person Nummer %d", day, month, r);
        ini.WriteString("Regular", "Row" + std::to_string(r), value);
    }
    ini.UpdateFile();
    return name;
}

struct Result {
    bench::Timing load, readAndLoad, save, saveAndWrite, fileSave, fileLoad, paint;
};

Result Run(const QTemporaryDir& dir, int rows, int runs) {
    Result result;
    const std::string file = MakeDataFile(dir, rows);
    auto grid = EditorGrid();
    {
        IniFile ini(file);
        ini.ReadSection("Regular"); // the file is read once, outside the timing
        result.load = bench::Measure(runs, [&] { grid->LoadFromIni(&ini, QStringLiteral("Regular"), false); });
    }
    result.readAndLoad = bench::Measure(runs, [&] {
        IniFile ini(file);
        grid->LoadFromIni(&ini, QStringLiteral("Regular"), false);
    });
    {
        // Each save gets its own ini object, its file already read: one save's changes must not
        // weigh on the next.
        std::vector<std::unique_ptr<IniFile>> inis;
        for (int i = 0; i <= runs; ++i) {
            inis.push_back(std::make_unique<IniFile>(file));
            inis.back()->ReadSection("Regular");
        }
        size_t next = 0;
        result.save = bench::Measure(
            runs, [&] { grid->SaveToIni(inis.at(next++).get(), QStringLiteral("Regular"), false, true); });
    }
    const std::string copy = dir.filePath(QStringLiteral("save%1.ini").arg(rows)).toStdString();
    result.saveAndWrite = bench::Measure(runs, [&] {
        IniFile ini(copy);
        grid->SaveToIni(&ini, QStringLiteral("Regular"), false, true);
        ini.UpdateFile();
    });
    const QString textFile = dir.filePath(QStringLiteral("grid%1.txt").arg(rows));
    result.fileSave = bench::Measure(runs, [&] { grid->SaveToFile(textFile); });
    result.fileLoad = bench::Measure(runs, [&] { grid->LoadFromFile(textFile); });
    grid->show();
    grid->SetTopRow(rows / 2);
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    grid->viewport()->render(&image); // the first paint brings the header lists to size
    result.paint = bench::Measure(runs * 4, [&] { grid->viewport()->render(&image); });
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("Grid with the editor's two columns, \"Regular\" section of N appointments\n");
    bench::PrintHeader();
    const Result small = Run(dir, 100, 20);
    const Result medium = Run(dir, 10'000, 11);
    const Result large = Run(dir, 100'000, 5);
    for (const auto& [label, r] : {std::pair{"100", small}, {"10,000", medium}, {"100,000", large}}) {
        const std::string n = label;
        bench::PrintRow("LoadFromIni, " + n + " rows (file already read)", r.load);
        bench::PrintRow("read file + LoadFromIni, " + n + " rows", r.readAndLoad);
        bench::PrintRow("SaveToIni, " + n + " rows (in memory)", r.save);
        bench::PrintRow("SaveToIni + UpdateFile, " + n + " rows", r.saveAndWrite);
        bench::PrintRow("SaveToFile (text file), " + n + " rows", r.fileSave);
        bench::PrintRow("LoadFromFile (text file), " + n + " rows", r.fileLoad);
        bench::PrintRow("paint one screen, " + n + " rows", r.paint);
    }
    std::printf("\nRatios (wall, cpu)\n");
    bench::PrintRatio("LoadFromIni 100,000 / 10,000", large.load, medium.load, "about 10");
    bench::PrintRatio("SaveToIni + UpdateFile 100,000 / 10,000", large.saveAndWrite, medium.saveAndWrite, "about 10");
    bench::PrintRatio("SaveToFile 100,000 / 10,000", large.fileSave, medium.fileSave, "about 10");
    bench::PrintRatio("LoadFromFile 100,000 / 10,000", large.fileLoad, medium.fileLoad, "about 10");
    bench::PrintRatio("paint one screen 100,000 / 100", large.paint, small.paint, "about 1");
    return 0;
}
