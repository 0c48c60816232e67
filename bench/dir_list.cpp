// Listing a directory of 160 data files (and leaving the list with Escape).
// Target: under 10 ms.
#include "bench_report.h"
#include "files_bench.h"
#include "files/datafile.h"
#include "platform/dos/dosfile.h"

// Times two things over the same 160 files in a temporary directory: the bare
// dos_findfirst/dos_findnext loop, which is only printed for comparison, and read_file left by
// Escape, whose slowest run is the figure judged.
int main()
{
    auto dir = bench::enter_tmpdir();
    std::string image = bench::file_image();
    for (int i = 0; i < 160; i++) {
        char name[16];
        snprintf(name, sizeof name, "F%07d.DAT", i);
        std::ofstream(name, std::ios::binary) << image;
    }
    const int runs = 200;
    int found = 0;
    auto search = bench::measure(runs, [&] {
        dos_find f;
        // Restarted in each run, so it ends as one run's count: 160, not 200 x 160 = 32000.
        found = 0;
        for (int r = dos_findfirst("*.DAT", &f); r == 0; r = dos_findnext(&f))
            found++;
    });
    auto listing = bench::measure(runs, [&] {
        bench::keys = {bench::KEY_ESC};
        read_file();
    });
    printf("dir_list: 160 data files, %d runs: search mean %.3f ms (found %d); "
           "list screen mean %.3f ms, max %.3f ms (target < 10 ms)\n",
           runs, search.mean_ms, found, listing.mean_ms, listing.max_ms);
    bench::leave_tmpdir(dir);
    bench_report("dir_list: list screen, 160 files (max)", 10, listing.max_ms, "ms", true);
    // A wrong count fails the benchmark even when the time met its target.
    return found == 160 ? bench_exit() : 1;
}
