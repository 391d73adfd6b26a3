// Timing for the in-process benchmarks: the median of many runs, in milliseconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

namespace bench {

// Medians of wall time and of the process's CPU time. On a busy machine the wall time carries
// the other processes' load; the CPU time shows the step's own cost.
struct Timing {
    double wallMs = 0;
    double cpuMs = 0;
};

inline double CpuMsNow() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// Wall and CPU times of one step, a sample per call, for benchmarks that take their samples in
// rounds over several steps.
struct Samples {
    std::vector<double> wall, cpu;
    template <typename Step> void Time(Step&& step) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = CpuMsNow();
        step();
        cpu.push_back(CpuMsNow() - cpuStart);
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    Timing Median() const { return {bench::Median(wall), bench::Median(cpu)}; }
};

// Runs `step` `runs` times after one warm-up run.
template <typename Step> Timing Measure(int runs, Step&& step) {
    step();
    Samples samples;
    for (int i = 0; i < runs; ++i)
        samples.Time(step);
    return samples.Median();
}

inline void PrintHeader() {
    std::printf("  %-52s %12s %12s\n", "", "wall median", "cpu median");
}

inline void PrintRow(const std::string& what, Timing t) {
    std::printf("  %-52s %9.3f ms %9.3f ms\n", what.c_str(), t.wallMs, t.cpuMs);
}

inline void PrintRatio(const std::string& what, Timing large, Timing small, const std::string& target) {
    std::printf("  %-52s %12.2f %12.2f   (target %s)\n", what.c_str(), large.wallMs / small.wallMs,
                large.cpuMs / small.cpuMs, target.c_str());
}

} // namespace bench
