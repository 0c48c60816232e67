// bench_report.h - how every benchmark states a figure against its target.
//
//     bench_report("startup ms", 50, measured, "ms", true);   // true: lower is better
//     ...
//     return bench_exit();                                   // 1 when any figure missed
//
// Each call prints one machine-read line (scripts/bench.sh gathers them into a table):
//     BENCH<TAB>name<TAB>target<TAB>measured<TAB>unit<TAB>< or ><TAB>ok or MISS
// A figure meets its target when it is below it (lower_is_better) or above it.
// A figure that could not be measured is reported as NaN and counts as a miss.
#pragma once
#include <cmath>
#include <cstdio>

inline int &bench_misses()
{
    static int n = 0;
    return n;
}

inline bool bench_report(const char *name, double target, double measured, const char *unit,
                         bool lower_is_better)
{
    bool ok = !std::isnan(measured) && (lower_is_better ? measured < target : measured > target);
    printf("BENCH\t%s\t%g\t%.4g\t%s\t%s\t%s\n", name, target, measured, unit,
           lower_is_better ? "<" : ">", ok ? "ok" : "MISS");
    fflush(stdout);
    if (!ok) bench_misses()++;
    return ok;
}

// The exit code of a benchmark: 0 when every figure met its target.
inline int bench_exit(void)
{
    return bench_misses() ? 1 : 0;
}
