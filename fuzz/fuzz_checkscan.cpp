// The login check's quick pass against the full check, on the same bytes and the same day:
// the pass sees every key line the full reader reads, takes the warning days the full reader
// takes, and never decides "nothing to show" where the full check would show a window, remove
// an entry or stop with an error. The pass hiding a reminder would lose it without a word.
// Files come in every encoding the store meets; the pass leaves UTF-16 and UTF-32 to the full
// read, and reads UTF-8 with stray bytes as the full read does.
#include "FuzzSupport.h"
#include "RecordingWindows.h"
#include "core/platform/Clock.h"
#include "core/reminder/DueCheck.h"
#include "core/store/DataFile.h"
#include "core/store/IniFile.h"
#include "core/store/IniScan.h"
#include "core/store/TextCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {
using fuzz::Fail;
using fuzz::ReadBytes;
using fuzz::WriteBytes;

std::string g_file;
const std::vector<std::string_view> Sections{"Regular", "Once", "Information"};
using Lines = std::vector<std::pair<std::string, std::string>>;

bool IsBeforeDate(std::string_view key) {
    constexpr std::string_view name = "beforedate";
    if (key.size() != name.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if ((key[i] >= 'A' && key[i] <= 'Z' ? char(key[i] + 32) : key[i]) != name[i])
            return false;
    return true;
}

void CheckPassSeesWhatReadsSee(const std::string& bytes) {
    if (fuzz::IsWideText(bytes)) {
        auto visit = [](const IniScanLine&) -> bool { Fail("the pass read lines of UTF-16 or UTF-32 text"); };
        if (ScanIniSections(g_file, Sections, visit) != IniScanResult::Unsure)
            Fail("the pass took UTF-16 or UTF-32 text for text it can read");
        return;
    }
    FileEncoding encoding;
    DecodeFileText(bytes, encoding);
    std::vector<Lines> scanned(Sections.size());
    std::optional<std::string> beforeDate;
    IniScanResult result = ScanIniSections(g_file, Sections, [&](const IniScanLine& line) {
        scanned[line.section].emplace_back(DecodeFileTextAs(line.key, encoding),
                                           DecodeFileTextAs(line.value, encoding));
        if (line.section == 2 && line.firstSectionOfName && !beforeDate && IsBeforeDate(line.key))
            beforeDate = DecodeFileTextAs(line.value, encoding);
        return true;
    });
    if (result != IniScanResult::Done)
        Fail("the pass did not read the whole of a readable file");
    IniFile full(g_file);
    for (std::size_t s = 0; s < Sections.size(); ++s)
        if (scanned[s] != full.ReadSectionLines(Sections[s]))
            Fail("the pass saw other lines than the full read in", std::string(Sections[s]));
    if (beforeDate.value_or("\x01") != full.ReadString("Information", "BeforeDate", "\x01"))
        Fail("the pass took other warning days than the full read");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& home = fuzz::MakeTempDir("checkscan");
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    DataFile folders(DataFileName); // creates the folder chain
    g_file = folders.FileName();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    int y = in.ConsumeBool() ? in.ConsumeIntegralInRange(2020, 2035) : in.ConsumeIntegralInRange(1700, 9900);
    year_month_day today =
        year(y) / month(in.ConsumeIntegralInRange(1u, 12u)) / day(in.ConsumeIntegralInRange(1u, 31u));
    if (!today.ok())
        today = year_month_day(sys_days(today.year() / today.month() / last));
    CheckCaller caller = in.ConsumeBool() ? CheckCaller::Login : CheckCaller::AfterSave;
    const int kind = in.ConsumeIntegralInRange(0, 9);
    std::string bytes = fuzz::AsDataFileOfKind(in.ConsumeRemainingBytesAsString(), kind);
    WriteBytes(g_file, bytes);
    Clock::setLocalNowForTesting(LocalDateTime{today});

    CheckPassSeesWhatReadsSee(bytes);
    int beforeDays = 0;
    bool mayShow = MayShowSomething(caller, g_file, today, beforeDays);
    RecordingWindows windows;
    bool stopped = false;
    try {
        RunFullDueCheck(windows, caller);
    } catch (const std::exception&) {
        stopped = true;
    }
    const long shown = long(windows.shown.size()) - windows.Count(RecordingWindows::Window::ApplicationError);
    if (!mayShow && (shown > 0 || stopped || ReadBytes(g_file) != bytes))
        Fail("the quick pass decided on nothing to show where the check does something");
    return 0;
}
