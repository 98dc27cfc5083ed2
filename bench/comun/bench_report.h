// What the benchmarks report beside Google Benchmark's own lines: each run's time kept by name so
// the ratios can be printed at the end, and the process's peak memory.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace benchreport {

// Keeps each benchmark's mean real time per iteration (seconds), by function name, and prints the
// usual console lines.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override;
    // Seconds per iteration of the benchmark of that name; 0 when it did not run.
    double seconds(const std::string &name) const;
    // Prints "  label  ratio  (note)" for ours / theirs when both ran; returns the ratio or 0.
    double printRatio(const char *label, const std::string &ours, const std::string &theirs,
                      const char *note = "") const;

private:
    std::map<std::string, double> seconds_;
};

// The process's peak resident memory in kB (VmHWM), -1 when unknown.
long peakKb();
// The process's resident memory now in kB (VmRSS), -1 when unknown.
long currentKb();
// Starts the peak over from the memory in use now (Linux: /proc/self/clear_refs).
void resetPeak();

// Takes "nombre N" (e.g. "--articulos 50000") out of the command line, so that the rest is Google
// Benchmark's; the value, or `porDefecto` when the option is not there.
int takeIntOption(int &argc, char **argv, const char *nombre, int porDefecto);

} // namespace benchreport
