// The editor window in process: opened on a data file (loaded and first painted) and saved with
// "&Beenden", on an empty data file and on two large ones prepared by bench_makedata. The
// yardstick of each step is the same step on the empty file plus one read of the file.
//
//   bench_editor EMPTY-DATA-HOME SMALL-DATA-HOME LARGE-DATA-HOME
#include "BenchTiming.h"
#include "editor/Termed.h"
#include "store/ZAVDataIniFile.h"
#include "tools/AppWindows.h"

#include <QApplication>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {
class SilentWindows final : public AppWindows {
public:
    void ShowReminder(const std::string&, const std::string&) override { ++shown; }
    void ShowInformation(const std::string&) override { ++shown; }
    void ShowApplicationError(const std::string&) override { ++shown; }
    void RunEditor() override {}
    long shown = 0;
};

struct Figures {
    int rows = 0;
    bench::Timing read, open, save;
};

// Runs `runs` timed steps (after a warm-up), each on a freshly opened editor.
template <typename Step>
bench::Timing MeasureOnEditor(int runs, SilentWindows& windows, bool timeOpening, Step&& step) {
    std::vector<double> wall, cpu;
    for (int i = 0; i <= runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = bench::CpuMsNow();
        auto form = std::make_unique<TDiziraDditForm>(windows);
        form->show();
        form->grab(); // the first paint of every visible widget
        if (!timeOpening) {
            start = std::chrono::steady_clock::now();
            cpuStart = bench::CpuMsNow();
        }
        step(*form, i);
        double cpuMs = bench::CpuMsNow() - cpuStart;
        double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (i > 0) {
            wall.push_back(wallMs);
            cpu.push_back(cpuMs);
        }
    }
    return {bench::Median(wall), bench::Median(cpu)};
}

Figures Measure(const char* dataHome, int runs) {
    setenv("XDG_DATA_HOME", dataHome, 1);
    Figures f;
    SilentWindows windows;
    f.read = bench::Measure(runs, [&] {
        TZAVDataIniFile file(DataFileName);
        f.rows = int(file.ReadSection("Regular").size() + file.ReadSection("Once").size());
        for (const char* section : {"Regular", "Once"})
            for (const std::string& key : file.ReadSection(section))
                (void)file.ReadString(section, key, " ");
    });
    f.open = MeasureOnEditor(runs, windows, true, [](TDiziraDditForm&, int) {});
    // Every save must write: the warning days change from save to save, between 0 and 1, so
    // that the data stays with nothing due (a window of 2 days would show dozens of reminders).
    f.save = MeasureOnEditor(runs, windows, false, [](TDiziraDditForm& form, int i) {
        form.SpinEdit1->setValue(i % 2);
        form.CloseBtnClick();
    });
    return f;
}

void Print(const char* label, const Figures& f) {
    std::printf("%s: %d appointments\n", label, f.rows);
    bench::PrintHeader();
    bench::PrintRow("read the data file once (TZAVDataIniFile)", f.read);
    bench::PrintRow("open the editor (load, show, first paint)", f.open);
    bench::PrintRow("save (\"&Beenden\": check, write, reminder check)", f.save);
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

    Figures empty = Measure(argv[1], 21);
    Figures small = Measure(argv[2], 9);
    Figures large = Measure(argv[3], 3);
    Print("empty", empty);
    Print("small", small);
    Print("large", large);
    std::printf("ratios:\n");
    bench::PrintRatio("open small / (open empty + read small)", small.open, Sum(empty.open, small.read), "<= 3");
    bench::PrintRatio("save small / (save empty + read small)", small.save, Sum(empty.save, small.read), "<= 3");
    bench::PrintRatio("save large / save small", large.save, small.save, "<= 11");
    bench::PrintRatio("open large / open small", large.open, small.open, "linear: about 10");
    return 0;
}
