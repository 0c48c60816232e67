// Start-up time: from spawning glymark on a pty until its title screen is drawn.
// Prints the median of several runs (target: under 50 ms).
#include "bench_report.h"
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "pty_child.h"

int main(int argc, char **argv)
{
    const char *program = bench_program(argc, argv);
    const int runs = argc > 2 ? atoi(argv[2]) : 15;
    char dir[] = "/tmp/glymark-bench-XXXXXX";
    if (!mkdtemp(dir)) { perror("mkdtemp"); return 1; }

    std::vector<double> ms;
    for (int i = 0; i < runs; i++) {
        PtyChild c;
        uint64_t t0 = bench_now_us();
        if (!pty_spawn(&c, program, dir)) { perror("forkpty"); return 1; }
        // The last line of the title screen: the whole screen is out when it is.
        bool ok = pty_wait_for(&c, "ESCAPE to exit", 0, 5000);
        uint64_t t1 = bench_now_us();
        pty_finish(&c);
        if (!ok) {
            fprintf(stderr, "run %d: the title screen did not appear within 5 s; it wrote %zu bytes\n", i + 1, c.out.size());
            return 1;
        }
        ms.push_back((double)(t1 - t0) / 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    printf("startup to title screen: median %.1f ms (min %.1f, max %.1f, %d runs; target < 50 ms)\n",
           ms[ms.size() / 2], ms.front(), ms.back(), runs);
    std::string cleanup = std::string("rm -rf ") + dir;
    if (system(cleanup.c_str()) != 0) { /* a temp dir left behind */ }
    bench_report("startup to title screen (median)", 50, ms[ms.size() / 2], "ms", true);
    return bench_exit();
}
