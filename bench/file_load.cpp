// Loading a 250-record data file with read_file (list, choice, read). Target: under 1 ms.
#include "bench_report.h"
#include "files_bench.h"
#include "files/datafile.h"

int main()
{
    auto dir = bench::enter_tmpdir();
    std::ofstream("GL051993.DAT", std::ios::binary) << bench::file_image();
    const int runs = 500;
    bool ok = true;
    auto s = bench::measure(runs, [&] {
        // A blocking wait takes its key off the script and an empty script answers Escape, so
        // every run gets a fresh Enter.
        bench::keys = {bench::KEY_ENTER};
        // Cleared so the check after read_file cannot pass on what the previous run left behind.
        buff_status = BUFF_EMPTY;
        num_recs = 0;
        read_file();
        ok = ok && buff_status == BUFF_READ && num_recs == 250;
    });
    printf("file_load: 250-record file, %d runs: mean %.3f ms, max %.3f ms (target < 1 ms)%s\n",
           runs, s.mean_ms, s.max_ms, ok ? "" : "  [LOAD FAILED]");
    bench::leave_tmpdir(dir);
    bench_report("file_load: 250 records (mean)", 1, s.mean_ms, "ms", true);
    // A single failed load gives exit code 1 even when the mean met its target.
    return ok ? bench_exit() : 1;
}
