/*
 * Times benchmark passes and prints their comparison. An untimed setup step runs before each timed
 * pass.
 */
#include "BenchReport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace BenchReport {

double medianSeconds(const std::function<void()>& prepare, const std::function<void()>& run, int runs)
{
    std::vector<double> times;
    // Pass 0 is a warm-up and its time is dropped. For example, runs = 3 makes four passes and
    // returns times[1] of the three sorted times.
    for (int i = 0; i <= runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (i > 0) times.push_back(took.count());
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? 0.0 : times[times.size() / 2];
}

void printRatio(const std::string& name, double ours, double baseline)
{
    // A zero or negative baseline prints ratio 0 instead of dividing.
    const double ratio = baseline > 0 ? ours / baseline : 0.0;
    std::printf("%s: ratio %.2f (ours %.4f s, baseline %.4f s)\n", name.c_str(), ratio, ours, baseline);
    std::fflush(stdout);
}

} // namespace BenchReport
