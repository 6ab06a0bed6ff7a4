#pragma once
// Runs a program's benchmarks and prints, as its last line, the time of ours
// divided by the time of the reference doing the same work in the same run:
// `ratio NAME VALUE` (lower is better).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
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

inline int runWithRatio(int argc, char **argv, const char *ratioName, const char *ours, const char *reference)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto a = reporter.times.find(ours);
    const auto b = reporter.times.find(reference);
    if (a == reporter.times.end() || b == reporter.times.end() || b->second <= 0) {
        std::fprintf(stderr, "no ratio: %s or %s did not run\n", ours, reference);
        return 1;
    }
    std::printf("ratio %s %.3f\n", ratioName, a->second / b->second);
    return 0;
}

}  // namespace tav::bench
