#pragma once

#include <functional>
#include <string>

// Timing helpers shared by the benchmark programs. Each program times our code and its
// baseline in the same run, on the same generated data, and ends with printRatio's line.
namespace BenchReport {

// Runs prepare (not timed) and then run (timed) `runs` times after one warm-up round and
// answers the median of the timed parts, in seconds.
double medianSeconds(const std::function<void()>& prepare, const std::function<void()>& run, int runs = 5);

// Prints "NAME: ratio R (ours X s, baseline Y s)" on its own line.
void printRatio(const std::string& name, double ours, double baseline);

} // namespace BenchReport
