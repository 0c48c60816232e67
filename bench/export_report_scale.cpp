// glymark-export --report over 100, 1,000 and 10,000 files of 250 distinct readings,
// whole processes: the time per reading must stay flat (linear growth, under 1.5 times
// from 100 to 10,000 files) and the memory the report holds per reading under 150 bytes
// (the peak's growth from 100 to 10,000 files over the readings added). The report keeps
// what the page it draws needs, not every page's layout.
#include "bench_report.h"
#include "export_bench.h"

int main()
{
    auto dir = bench::enter_tmpdir();
    const std::string bin = GLYMARK_EXPORT_BIN_PATH;
    std::vector<std::string> names = bench::write_files(10000);
    struct point { int files; bench::proc_run r; };
    std::vector<point> pts;
    for (int n : {100, 1000, 10000}) {
        std::vector<std::string> args = {bin, "--report", "scale.pdf"};
        args.insert(args.end(), names.begin(), names.begin() + n);
        if (n < 10000)
            bench::run_process(args);           // the files in the page cache
        pts.push_back({n, bench::run_process(args)});
        if (pts.back().r.status != 0)
            pts.back().r.ms = NAN;              // a failed run: no figure
        printf("export_report_scale: report of %5d files (%7d readings): %9.1f ms, "
               "%.3f us a reading, peak %ld kB\n", n, n * 250, pts.back().r.ms,
               1000.0 * pts.back().r.ms / (n * 250.0), pts.back().r.max_rss_kb);
        fflush(stdout);
    }
    double growth = (pts[2].r.ms / pts[2].files) / (pts[0].r.ms / pts[0].files);
    double bytes = (pts[2].r.max_rss_kb - pts[0].r.max_rss_kb) * 1024.0 /
                   ((pts[2].files - pts[0].files) * 250.0);
    if (std::isnan(pts[0].r.ms) || std::isnan(pts[2].r.ms))
        bytes = NAN;
    bench_report("export_report_scale: PDF time a file, 10,000 / 100 files", 1.5, growth, "x",
                 true);
    bench_report("export_report_scale: PDF memory a reading", 150, bytes, "bytes", true);
    bench::leave_tmpdir(dir);
    return bench_exit();
}
