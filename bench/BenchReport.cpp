/*
 * Runs the benchmarks with a reporter that prints the usual console lines and also keeps, for each
 * operation, the real time of each side in milliseconds. A benchmark name is read as
 * operation/side/..., and operations are kept in the order first seen. runAndReport then prints
 * the comparison table from what was kept, skipping any operation without both a pelk and a plain
 * time.
 */
#include "BenchReport.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench {

namespace {

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &r : runs) {
            if (r.run_type != Run::RT_Iteration || r.error_occurred)
                continue;
            const std::string name = r.benchmark_name();
            const auto slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            // The side is the text between the first and second slash, or up to the end:
            // "fill/plain+sync" gives op "fill" and side "plain+sync".
            const std::string op = name.substr(0, slash), side = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
            // Milliseconds whatever unit the benchmark reports in.
            const double ms = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
            // An op is listed only if it is new to times, so repeated rows don't list it twice; a
            // later row of the same op and side overwrites the earlier time.
            if (order.empty() || order.back() != op)
                if (times.find(op) == times.end())
                    order.push_back(op);
            times[op][side] = ms;
        }
    }

    std::vector<std::string> order;
    std::map<std::string, std::map<std::string, double>> times;
};

} // namespace

int runAndReport(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-26s %10s %10s %7s %12s %7s\n", "operation", "pelk ms", "plain ms", "ratio", "plain+sync ms",
                "ratio");
    for (const std::string &op : reporter.order) {
        const auto &t = reporter.times[op];
        const auto pelk = t.find("pelk"), plain = t.find("plain"), synced = t.find("plain+sync");
        if (pelk == t.end() || plain == t.end())
            continue;
        // The ratio is pelk over plain, so above 1 means slower: 30 ms beside 10 ms prints 3.00.
        std::printf("%-26s %10.3f %10.3f %7.2f", op.c_str(), pelk->second, plain->second, pelk->second / plain->second);
        if (synced != t.end())
            std::printf(" %12.3f %7.2f", synced->second, pelk->second / synced->second);
        std::printf("\n");
    }
    return 0;
}

} // namespace bench
