// Timing for the in-process benchmarks: the median of many runs, in milliseconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

// Runs `step` `runs` times (after one warm-up run) and returns the median wall time in ms.
template <typename Step>
double MedianMs(int runs, Step&& step)
{
    step();
    std::vector<double> times;
    times.reserve(std::size_t(runs));
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(times.begin(), times.begin() + runs / 2, times.end());
    return times[std::size_t(runs / 2)];
}

inline void PrintRow(const std::string& what, double ms) { std::printf("  %-52s %10.3f ms\n", what.c_str(), ms); }

inline void PrintRatio(const std::string& what, double ratio, const std::string& target)
{
    std::printf("  %-52s %10.2f   (target %s)\n", what.c_str(), ratio, target.c_str());
}

} // namespace bench
