// glymark-export's report and workbook as a user runs them, whole processes: the report
// of one file of 250 readings (target under 150 ms) and of 100 files (under 1 s), the
// workbook of 100 files (under 300 ms).
#include "bench_report.h"
#include "export_bench.h"

// One figure: the mean wall time of the runs; not a number when a run failed.
static void line(const char *what, const char *name, double target,
                 const std::vector<bench::proc_run> &runs)
{
    double total = 0, worst = 0;
    bool ok = true;
    for (const bench::proc_run &r : runs) {
        total += r.ms;
        worst = std::max(worst, r.ms);
        ok = ok && r.status == 0;
    }
    double mean = total / (double)runs.size();
    printf("export_report: %s: target < %.0f ms, measured mean %.1f ms, max %.1f ms (%zu runs)%s\n",
           what, target, mean, worst, runs.size(), ok ? "" : "  [A RUN FAILED]");
    bench_report(name, target, ok ? mean : NAN, "ms", true);
}

int main()
{
    auto dir = bench::enter_tmpdir();
    std::vector<std::string> names = bench::write_files(100);
    const std::string bin = GLYMARK_EXPORT_BIN_PATH;
    auto runs = [&](int n, const std::vector<std::string> &args) {
        std::vector<bench::proc_run> v;
        bench::run_process(args);               // the font cache warm, as on a used machine
        for (int i = 0; i < n; i++)
            v.push_back(bench::run_process(args));
        return v;
    };
    std::vector<std::string> all = {bin};
    std::vector<std::string> one = {bin, "--report", "one.pdf", names[0]};
    line("PDF report of 1 file of 250 readings", "export_report: PDF of 1 file (mean)", 150,
         runs(10, one));
    std::vector<std::string> hundred = {bin, "--report", "hundred.pdf"};
    hundred.insert(hundred.end(), names.begin(), names.end());
    line("PDF report of 100 files (25,000 readings)", "export_report: PDF of 100 files (mean)",
         1000, runs(5, hundred));
    std::vector<std::string> book = {bin, "--xlsx", "hundred.xlsx"};
    book.insert(book.end(), names.begin(), names.end());
    line("workbook of 100 files (25,000 readings)", "export_report: xlsx of 100 files (mean)",
         300, runs(5, book));
    bench::leave_tmpdir(dir);
    return bench_exit();
}
