#pragma once
// Runs a program's benchmarks and prints, as its last line, the time of ours
// divided by the time of the reference doing the same work in the same run:
// `ratio NAME VALUE` (lower is better).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <string>

namespace tav::bench {

// Keeps each benchmark's time per iteration, by its function name.
// Colours only on a terminal, so that the output read from a pipe or a file is
// plain text and its `ratio` lines start with the word.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (!run.error_occurred && run.iterations > 0)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

// One comparison: the ratio's name, our benchmark and the reference's.
struct Ratio {
    const char *name;
    const char *ours;
    const char *reference;
};

// Runs the benchmarks and prints one `ratio` line per comparison, in order.
inline int runWithRatios(int argc, char **argv, std::initializer_list<Ratio> ratios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int failed = 0;
    for (const Ratio &ratio : ratios) {
        const auto a = reporter.times.find(ratio.ours);
        const auto b = reporter.times.find(ratio.reference);
        if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) {
            std::fprintf(stderr, "no ratio: %s or %s did not run\n", ratio.ours, ratio.reference);
            failed = 1;
            continue;
        }
        std::printf("ratio %s %.3f\n", ratio.name, a->second / b->second);
    }
    return failed;
}

inline int runWithRatio(int argc, char **argv, const char *ratioName, const char *ours, const char *reference)
{
    return runWithRatios(argc, argv, {{ratioName, ours, reference}});
}

}  // namespace tav::bench
