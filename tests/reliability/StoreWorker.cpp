// A small process that uses the data file as the program does, for tests that kill it, run
// two of it at once, or let it meet a broken disk. The data file lies below $XDG_DATA_HOME.
//
//   StoreWorker save VARIANT ROWS     one save of a large file (variant A or B); exit 0
//   StoreWorker loop ROWS             saves A, B, A, ... until killed; on stdout "s" as each
//                                     commit starts, "." as it ends
//   StoreWorker editor ROUNDS ROWS    saves all three sections as the editor does: "Once" as
//                                     read, passed entries dropped, with one line of its own
//   StoreWorker check ROUNDS ROWS     adds a passed one-time appointment, then runs the login
//                                     check, which announces it and removes it from "Once"
// "editor" and "check" wait for one byte on stdin before they start, and after each of their
// commits verify that the other's last commit is whole. Exit 1 with a message on a broken file.
#include "RecordingWindows.h"
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/reminder/DueCheck.h"
#include "core/store/DataFile.h"
#include "core/store/DateText.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
const char* const FutureOnce = "31.12.2099,Zukunft";

std::string RegularValue(char variant, long round, long row) {
    return (row % 28 < 9 ? "0" : "") + std::to_string(row % 28 + 1) + ".0" + std::to_string(row % 9 + 1) + ".,Termin " +
           variant + std::to_string(round) + " Zeile " + std::to_string(row) + " mit etwas Text, Ärger über Öl";
}

void Report(char c) {
    if (::write(STDOUT_FILENO, &c, 1) != 1)
        std::exit(0);
}

void Save(char variant, long rows, bool report = false) {
    DataFile file(DataFileName);
    file.EraseSection("Information");
    file.WriteInteger("Information", "BeforeDate", variant == 'A' ? 4 : 7);
    file.WriteBool("Information", "AutoCheck", variant == 'A');
    file.EraseSection("Regular");
    for (long row = 1; row <= rows; ++row)
        file.WriteString("Regular", "Row" + std::to_string(row), RegularValue(variant, 0, row));
    if (report)
        Report('s');
    file.UpdateFile();
    if (report)
        Report('.');
}

[[noreturn]] void Broken(const std::string& what) {
    std::fprintf(stderr, "broken file: %s\n", what.c_str());
    std::exit(1);
}

// "Regular" holds all its rows from one save of the editor, and "Information" the same save's values.
void VerifyEditorSections(long rows) {
    DataFile file(DataFileName);
    std::vector<std::string> keys = file.ReadSection("Regular");
    if (keys.empty())
        return; // the editor has not saved yet
    if (static_cast<long>(keys.size()) != rows)
        Broken("Regular has " + std::to_string(keys.size()) + " rows");
    long round = file.ReadInteger("Information", "Round", -1);
    for (long row = 1; row <= rows; ++row)
        if (file.ReadString("Regular", "Row" + std::to_string(row), "") != RegularValue('E', round, row))
            Broken("Regular row " + std::to_string(row) + " is not from round " + std::to_string(round));
    if (file.ReadInteger("Information", "BeforeDate", -1) != round % 15)
        Broken("BeforeDate is not from round " + std::to_string(round));
}

std::string EditorOnceValue(long round) {
    return "01.06.2099,Editor " + std::to_string(round);
}

// "Once" holds the future appointment, and the line that the editor's last save, the one
// that wrote "Round", added; nothing else but passed appointments not yet cleaned.
void VerifyOnceSection() {
    DataFile file(DataFileName);
    long round = file.ReadInteger("Information", "Round", -1);
    bool future = false, editors = round < 0;
    for (const auto& [key, value] : file.ReadSectionLines("Once")) {
        future = future || value == FutureOnce;
        editors = editors || value == EditorOnceValue(round);
        if (value != FutureOnce && value != EditorOnceValue(round) && value.find(",vergangen ") == std::string::npos)
            Broken("Once holds " + value + " in round " + std::to_string(round));
    }
    if (!future)
        Broken("the future one-time appointment is lost");
    if (!editors)
        Broken("the editor's one-time appointment of round " + std::to_string(round) + " is lost");
}

void WaitForStart() {
    char go;
    if (::read(STDIN_FILENO, &go, 1) != 1)
        std::exit(2);
}

int Editor(long rounds, long rows) {
    WaitForStart();
    for (long round = 0; round < rounds; ++round) {
        DataFile file(DataFileName);
        // Only this process writes "Round": another commit that carried an older one lost ours.
        if (file.ReadInteger("Information", "Round", -1) != round - 1)
            Broken("the editor's save of round " + std::to_string(round - 1) + " was lost");
        file.EraseSection("Regular");
        for (long row = 1; row <= rows; ++row)
            file.WriteString("Regular", "Row" + std::to_string(row), RegularValue('E', round, row));
        // As the editor loads "Once", drops what has passed, and saves it renumbered.
        std::vector<std::string> once;
        for (const auto& [key, value] : file.ReadSectionLines("Once"))
            if (value != EditorOnceValue(round - 1) && !OneTimeDatePassed(value.substr(0, value.find(',')), Today()))
                once.push_back(value);
        once.push_back(EditorOnceValue(round));
        file.EraseSection("Once");
        for (std::size_t row = 0; row < once.size(); ++row)
            file.WriteString("Once", "Row" + std::to_string(row + 1), once[row]);
        file.WriteInteger("Information", "BeforeDate", round % 15);
        file.WriteBool("Information", "AutoCheck", round % 2);
        file.WriteInteger("Information", "Round", round);
        file.UpdateFile();
        VerifyOnceSection();
    }
    return 0;
}

// The editor may drop the passed appointment before the check sees it: then the check
// announces nothing, and what the editor saved must survive the check all the same.
int Check(long rounds, long editorRows) {
    WaitForStart();
    for (long round = 0; round < rounds; ++round) {
        {
            DataFile file(DataFileName);
            file.WriteString("Once", "Check" + std::to_string(round), "01.01.2000,vergangen " + std::to_string(round));
            file.UpdateFile();
        }
        RecordingWindows windows;
        RunDueCheck(windows, CheckCaller::Login);
        if (const long announced = windows.Count(RecordingWindows::Window::Information); announced > 1)
            Broken("the check announced " + std::to_string(announced) + " passed appointments");
        VerifyEditorSections(editorRows);
        VerifyOnceSection();
        DataFile file(DataFileName);
        for (const auto& [key, value] : file.ReadSectionLines("Once"))
            if (value.find(",vergangen ") != std::string::npos)
                Broken("the passed appointment " + value + " is still there after the check");
    }
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    auto arg = [&](int i) { return i < argc ? std::atol(argv[i]) : 0L; };
    try {
        if (mode == "save") {
            Save(argc > 2 ? argv[2][0] : 'A', arg(3));
            return 0;
        }
        if (mode == "loop") {
            for (char variant = 'A';; variant = variant == 'A' ? 'B' : 'A')
                Save(variant, arg(2), true);
        }
        if (mode == "editor")
            return Editor(arg(2), arg(3));
        if (mode == "check")
            return Check(arg(2), arg(3));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 3;
    }
    std::fprintf(stderr, "usage: StoreWorker save|loop|editor|check ...\n");
    return 2;
}
