// glymark-export over 100, 1,000 and 10,000 files of 250 distinct readings, to CSV and
// to the summary, whole processes: the time per reading must stay flat (linear growth)
// and the memory it holds per reading under 80 bytes (the peak's growth from 100 to
// 10,000 files over the readings added).
#include "bench_report.h"
#include "export_bench.h"

int main()
{
    auto dir = bench::enter_tmpdir();
    const std::string bin = GLYMARK_EXPORT_BIN_PATH;
    std::vector<std::string> names = bench::write_files(10000);
    for (const char *format : {"--csv", "--summary"}) {
        struct point { int files; bench::proc_run r; };
        std::vector<point> pts;
        for (int n : {100, 1000, 10000}) {
            std::vector<std::string> args = {bin, format};
            args.insert(args.end(), names.begin(), names.begin() + n);
            bench::run_process(args);           // the files in the page cache
            pts.push_back({n, bench::run_process(args)});
            if (pts.back().r.status != 0)
                pts.back().r.ms = NAN;          // a failed run: no figure
        }
        for (const point &p : pts)
            printf("export_scale: %s of %5d files (%7d readings): %8.1f ms, %.3f us a reading, "
                   "peak %ld kB\n", format, p.files, p.files * 250, p.r.ms,
                   1000.0 * p.r.ms / (p.files * 250.0), p.r.max_rss_kb);
        double per_small = pts[0].r.ms / pts[0].files, per_big = pts[2].r.ms / pts[2].files;
        double growth = per_big / per_small;
        double bytes = (pts[2].r.max_rss_kb - pts[0].r.max_rss_kb) * 1024.0 /
                       ((pts[2].files - pts[0].files) * 250.0);
        if (std::isnan(pts[0].r.ms) || std::isnan(pts[2].r.ms))
            bytes = NAN;
        std::string name = std::string("export_scale: ") + format;
        bench_report((name + " time a file, 10,000 / 100 files").c_str(), 1.5, growth, "x",
                     true);
        bench_report((name + " memory a reading").c_str(), 80, bytes, "bytes", true);
    }
    bench::leave_tmpdir(dir);
    return bench_exit();
}
