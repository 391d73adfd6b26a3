// The date-text reader on arbitrary text and an arbitrary "today": every text reads as a date
// or raises EConvertError with the text quoted, a date that was read survives its stored form,
// and the trim only ever cuts characters of code 32 or below off the ends.
#include "core/errors/Exceptions.h"
#include "core/platform/Clock.h"
#include "core/platform/ProgramFile.h"
#include "core/store/DateText.h"
#include "core/text/Blanks.h"
#include "core/text/Words.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace std::chrono;

namespace {
[[noreturn]] void Fail(const char* what, const std::string& text) {
    std::fprintf(stderr, "invariant broken: %s for '%s'\n", what, text.c_str());
    std::abort();
}

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

void CheckTrim(const std::string& text) {
    std::string trimmed = text;
    TrimControlsAndBlanks(trimmed);
    if (!trimmed.empty() && (IsBlank(trimmed.front()) || IsBlank(trimmed.back())))
        Fail("trim left a blank at an end", text);
    if (text.find(trimmed) == std::string::npos)
        Fail("trim changed the inside", text);
}

void CheckRead(const std::string& text) {
    year_month_day date;
    try {
        date = StrToDate(text);
    } catch (const EConvertError& e) {
        // what() is a C string: a text with a NUL byte is quoted up to it
        if (std::strcmp(e.what(), ("'" + ExcerptForMessage(text) + "' is not a valid date").c_str()) != 0)
            Fail("wrong conversion message", text);
        return;
    }
    if (!date.ok() || date.year() < year(1) || date.year() > year(9999))
        Fail("read a date that does not exist", text);
    if (StrToDate(FormatDate(date)) != date)
        Fail("the stored form reads as another date", text);
}

void CheckPassed(const std::string& text) {
    try {
        DateBeforeToday(text);
    } catch (const EConvertError&) {
        if (std::count(text.begin(), text.end(), '.') < 2)
            Fail("a text with fewer than two dots raised", text);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    int y = in.ConsumeIntegralInRange(1, 9999);
    unsigned m = in.ConsumeIntegralInRange(1u, 12u);
    unsigned d = in.ConsumeIntegralInRange(1u, 28u);
    Clock::setLocalNowForTesting(LocalDateTime{year(y) / month(m) / day(d)});
    std::string text = in.ConsumeRemainingBytesAsString();
    CheckTrim(text);
    CheckRead(text);
    CheckPassed(text);
    return 0;
}
