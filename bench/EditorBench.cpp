// The editor window in process: opened on a data file (loaded and first painted) and saved with
// "&Beenden", on an empty data file and on two large ones prepared by bench_makedata. The
// yardstick of each step is the same step on the empty file plus one read of the file.
//
//   bench_editor EMPTY-DATA-HOME SMALL-DATA-HOME LARGE-DATA-HOME
#include "BenchTiming.h"
#include "RecordingWindows.h"
#include "core/store/DataFile.h"
#include "gui/editor/EditorWindow.h"

#include <QApplication>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
using bench::Samples;

struct DataSet {
    explicit DataSet(const char* dataHome)
        : home(dataHome) {}
    const char* home;
    int rows = 0;
    Samples read, open, save;
};

// Opening: constructed (which loads the data file), shown and every widget painted once.
std::unique_ptr<EditorWindow> OpenEditor(RecordingWindows& windows) {
    auto form = std::make_unique<EditorWindow>(windows);
    form->show();
    form->grab();
    return form;
}

// One sample of each step on one data set.
void MeasureRound(DataSet& data, RecordingWindows& windows, int round) {
    setenv("XDG_DATA_HOME", data.home, 1);
    data.read.Time([&] {
        DataFile file(DataFileName);
        data.rows = 0;
        for (const char* section : {"Regular", "Once"})
            data.rows += int(file.ReadSectionLines(section).size());
    });
    data.open.Time([&] { OpenEditor(windows); });
    auto form = OpenEditor(windows);
    // Every save must write: the warning days change from save to save, between 0 and 1, so
    // that the data stays with nothing due (a window of 2 days would show dozens of reminders).
    form->warningDaysEdit->setValue(round % 2);
    data.save.Time([&] { form->SaveAndClose(); });
}

void Print(const char* label, const DataSet& d) {
    std::printf("%s: %d appointments\n", label, d.rows);
    bench::PrintHeader();
    bench::PrintRow("read the data file once (DataFile)", d.read.Median());
    bench::PrintRow("open the editor (load, show, first paint)", d.open.Median());
    bench::PrintRow("save (\"&Beenden\": check, write, reminder check)", d.save.Median());
}

bench::Timing Sum(bench::Timing a, bench::Timing b) {
    return {a.wallMs + b.wallMs, a.cpuMs + b.cpuMs};
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s EMPTY-DATA-HOME SMALL-DATA-HOME LARGE-DATA-HOME\n", argv[0]);
        return 2;
    }
    QTemporaryDir config; // the autostart folder: never the user's own
    setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    // Rounds over all data sets and steps, so that the machine's drift reaches every figure
    // alike; round 0 warms up.
    DataSet empty(argv[1]), small(argv[2]), large(argv[3]);
    RecordingWindows windows;
    for (int round = 0; round <= 9; ++round) {
        for (DataSet* data : {&empty, &small, &large}) {
            MeasureRound(*data, windows, round);
            if (round == 0)
                data->read = data->open = data->save = {};
        }
    }
    Print("empty", empty);
    Print("small", small);
    Print("large", large);
    std::printf("ratios:\n");
    bench::PrintRatio("open small / (open empty + read small)", small.open.Median(),
                      Sum(empty.open.Median(), small.read.Median()), "<= 3");
    bench::PrintRatio("save small / (save empty + read small)", small.save.Median(),
                      Sum(empty.save.Median(), small.read.Median()), "<= 3");
    bench::PrintRatio("save large / save small", large.save.Median(), small.save.Median(), "<= 11");
    bench::PrintRatio("open large / open small", large.open.Median(), small.open.Median(), "linear: about 10");
    return 0;
}
