/*
 * Gives the local date and time from the system clock, or the value a test has fixed, which
 * LocalNow and Today share.
 */
#include "core/platform/Clock.h"

#include <ctime>

using namespace std::chrono;

namespace {
std::optional<LocalDateTime>& fixedNow() {
    static std::optional<LocalDateTime> fixed;
    return fixed;
}
} // namespace

system_clock::time_point Clock::now() {
    return system_clock::now();
}

void Clock::setLocalNowForTesting(std::optional<LocalDateTime> fixed) {
    fixedNow() = fixed;
}

LocalDateTime LocalNow() {
    if (fixedNow())
        return *fixedNow();
    std::time_t t = system_clock::to_time_t(Clock::now());
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0: 125 and 0 become January 2025.
    return {year(local.tm_year + 1900) / month(unsigned(local.tm_mon + 1)) / day(unsigned(local.tm_mday)),
            hh_mm_ss<seconds>(hours(local.tm_hour) + minutes(local.tm_min) + seconds(local.tm_sec))};
}

year_month_day Today() {
    return LocalNow().date;
}
