// glymark-export over 100 data files of 250 readings each: to CSV, and the summary.
// Targets: under 100 ms each, from reading the files to the finished text.
#include "bench_report.h"
#include "export.h"
#include "files_bench.h"

// The bench image with file k's own dates: month 1 + k % 12 of the year 90 + k / 12.
static std::string file_of(int k)
{
    std::string s = bench::file_image();
    char mm[3], yy[3];
    snprintf(mm, sizeof mm, "%02d", 1 + k % 12);
    snprintf(yy, sizeof yy, "%02d", 90 + k / 12);
    for (int i = 0; i < MAX_RECS; i++) {
        char *rec = s.data() + HDR_TEXT + i * REC_LEN;
        memcpy(rec + REC_DATE, mm, 2);
        memcpy(rec + REC_DATE + 6, yy, 2);
    }
    return s;
}

static std::string export_once(int format, const std::vector<std::string> &names,
                               size_t *readings)
{
    export_opts o;
    o.format = format;
    export_data d;
    for (const std::string &n : names)
        read_dat(n.c_str(), &d);
    select_readings(o, &d);
    *readings = d.readings.size();
    return format == FMT_SUMMARY ? to_summary(o, d) : to_csv(d);
}

int main()
{
    auto dir = bench::enter_tmpdir();
    std::vector<std::string> names;
    for (int k = 0; k < 100; k++) {
        char name[16];
        snprintf(name, sizeof name, "F%03d.DAT", k);
        std::ofstream(name, std::ios::binary) << file_of(k);
        names.push_back(name);
    }
    const int runs = 20;
    bool ok = true;
    for (int format : {FMT_CSV, FMT_SUMMARY}) {
        size_t readings = 0, bytes = 0;
        auto s = bench::measure(runs, [&] {
            bytes = export_once(format, names, &readings).size();
        });
        ok = ok && readings == 100u * MAX_RECS;
        printf("export_100: 100 files x 250 readings to %s (%zu readings, %zu bytes), %d runs: "
               "mean %.2f ms, max %.2f ms (target < 100 ms)%s\n",
               format == FMT_CSV ? "CSV" : "the summary", readings, bytes, runs, s.mean_ms,
               s.max_ms, readings == 100u * MAX_RECS ? "" : "  [READINGS MISSING]");
        bench_report(format == FMT_CSV ? "export_100: CSV of 100 files (max)"
                                       : "export_100: summary of 100 files (max)",
                     100, s.max_ms, "ms", true);
    }
    // The same CSV written with -o: a new file beside the old one, flushed to the disk,
    // renamed over it.
    size_t readings = 0;
    std::string err;
    auto w = bench::measure(runs, [&] {
        ok = ok && write_output("out.csv", export_once(FMT_CSV, names, &readings), &err) == 0;
    });
    printf("export_100: the same CSV with -o (fsync and rename included): mean %.2f ms, "
           "max %.2f ms\n", w.mean_ms, w.max_ms);
    bench::leave_tmpdir(dir);
    return ok ? bench_exit() : 1;
}
