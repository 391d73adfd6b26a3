// The one source of "now" for the store, the check and the editor, so that tests can set it.
#pragma once

#include <chrono>
#include <optional>

struct LocalDateTime {
    std::chrono::year_month_day date;
    std::chrono::hh_mm_ss<std::chrono::seconds> time{std::chrono::seconds(0)};
};

namespace Clock {
std::chrono::system_clock::time_point now();
// Fixes now() at a local date and time until reset with std::nullopt.
void setLocalNowForTesting(std::optional<LocalDateTime> fixed);
} // namespace Clock

LocalDateTime LocalNow();
std::chrono::year_month_day Today();
