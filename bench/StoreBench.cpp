// The core's costs in process: reading the data file, the login check, and a save that rewrites
// both lists, each on two data homes prepared by bench_makedata (small and large).
//
//   bench_store SMALL-DATA-HOME LARGE-DATA-HOME
#include "BenchTiming.h"
#include "RecordingWindows.h"
#include "core/reminder/DueCheck.h"
#include "core/store/DataFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {
using Section = std::vector<std::pair<std::string, std::string>>;

Section ReadList(const IniFile& file, const char* section) {
    return file.ReadSectionLines(section);
}

struct Figures {
    std::size_t entries = 0;
    bench::Timing readBytes, read, check, save;
};

Figures Measure(const char* dataHome, int runs) {
    setenv("XDG_DATA_HOME", dataHome, 1);
    Figures f;
    std::string fileName = DataFile::FullName(DataFileName);
    f.readBytes = bench::Measure(runs, [&] {
        std::ifstream in(fileName, std::ios::binary | std::ios::ate);
        std::string bytes(std::size_t(in.tellg()), '\0');
        in.seekg(0);
        if (!in.read(bytes.data(), std::streamsize(bytes.size())))
            std::abort();
    });
    Section regular, once;
    f.read = bench::Measure(runs, [&] {
        DataFile file(DataFileName);
        regular = ReadList(file, "Regular");
        once = ReadList(file, "Once");
    });
    f.entries = regular.size() + once.size();
    RecordingWindows windows;
    f.check = bench::Measure(runs, [&] { RunDueCheck(windows, CheckCaller::Login); });
    if (!windows.shown.empty())
        std::fprintf(stderr, "warning: the check showed %zu windows\n", windows.shown.size());
    // What the editor's save asks of the store: both lists erased and written anew, one commit.
    f.save = bench::Measure(runs, [&] {
        DataFile file(DataFileName);
        file.EraseSection("Regular");
        for (const auto& [key, value] : regular)
            file.WriteString("Regular", key, value);
        file.EraseSection("Once");
        for (const auto& [key, value] : once)
            file.WriteString("Once", key, value);
        file.UpdateFile();
    });
    return f;
}

void Print(const char* label, const Figures& f) {
    std::printf("%s: %zu appointments\n", label, f.entries);
    bench::PrintHeader();
    bench::PrintRow("read the file's bytes", f.readBytes);
    bench::PrintRow("read both lists (DataFile)", f.read);
    bench::PrintRow("RunDueCheck, nothing to show", f.check);
    bench::PrintRow("save both lists (erase, write, UpdateFile)", f.save);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SMALL-DATA-HOME LARGE-DATA-HOME\n", argv[0]);
        return 2;
    }
    // ZAV_BENCH_RUNS=1 gives one timed run of each step, for a profiler.
    const char* runs = std::getenv("ZAV_BENCH_RUNS");
    Figures small = Measure(argv[1], runs ? std::atoi(runs) : 41);
    Figures large = Measure(argv[2], runs ? std::atoi(runs) : 11);
    Print("small", small);
    Print("large", large);
    std::printf("ratios large/small (%.0f times the appointments):\n", double(large.entries) / double(small.entries));
    bench::PrintRatio("read", large.read, small.read, "<= 11");
    bench::PrintRatio("check", large.check, small.check, "<= 11");
    bench::PrintRatio("save", large.save, small.save, "<= 11");
    return 0;
}
