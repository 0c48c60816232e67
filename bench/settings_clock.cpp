// The settings screen's live clock: glymark on a pty against metersim on another at
// 9600 baud, waiting on the settings menu while it reads the meter's clock (once a
// second). Prints the CPU time the program used meanwhile as a share of one core
// (target: under 5%) and how many clock readings it made. Every exchange blocks on the
// port, so the share stays small however often the clock is read.
#include "bench_report.h"
#include "link_bench.h"
#include "pty_child.h"

#include <fstream>

// Clock readings ("DMF") in the simulator's log.
static int clock_readings(const char *log)
{
    std::ifstream in(log);
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (line == "DMF") n++;
    return n;
}

static bool step(PtyChild *c, const char *keys, const char *want, int timeout_ms)
{
    size_t mark = c->out.size();
    if (keys && write(c->fd, keys, strlen(keys)) != (ssize_t)strlen(keys)) return false;
    if (pty_wait_for(c, want, mark, timeout_ms)) return true;
    fprintf(stderr, "\"%s\" did not appear within %d ms\n", want, timeout_ms);
    return false;
}

int main(int argc, char **argv)
{
    const char *program = bench_program(argc, argv);
    const int seconds = argc > 2 ? atoi(argv[2]) : 10;
    char dir[] = "/tmp/glymark-bench-XXXXXX";
    if (!mkdtemp(dir)) { perror("mkdtemp"); return 1; }
    std::string log = std::string(dir) + "/meter.log";
    lbench::start_meter("baud = 9600\n", "-l", log.c_str());   // sets GLYMARK_PORTS

    PtyChild c;
    if (!pty_spawn(&c, program, dir)) { perror("forkpty"); lbench::stop_meter(); return 1; }
    bool ok = step(&c, nullptr, "ESCAPE to exit", 5000) && step(&c, "\r", "MAIN MENU", 5000) &&
              step(&c, "v", "or Escape to abort", 5000) &&
              step(&c, "1", "Select setting to modify", 20000);
    double cpu = -1, wall = 0;
    int readings = 0;
    if (ok) {
        pty_drain(&c, 500);                  // let the menu settle
        int before_n = clock_readings(log.c_str());
        double before = pty_cpu_seconds(c.pid);
        uint64_t t0 = bench_now_us();
        pty_drain(&c, seconds * 1000);
        double after = pty_cpu_seconds(c.pid);
        wall = (double)(bench_now_us() - t0) / 1e6;
        readings = clock_readings(log.c_str()) - before_n;
        if (before >= 0 && after >= 0) cpu = after - before;
    }
    pty_finish(&c);
    lbench::stop_meter();
    std::string cleanup = std::string("rm -rf ") + dir;
    if (system(cleanup.c_str()) != 0) { /* a temp dir left behind */ }
    if (!ok) return 1;
    if (cpu < 0) {
        fprintf(stderr, "could not read the child's CPU time\n");
        return 1;
    }
    printf("settings menu live clock at 9600 baud: %.3f s CPU over %.1f s = %.2f%% of one core "
           "(target < 5%%); %d clock readings (%.1f a second)\n",
           cpu, wall, 100.0 * cpu / wall, readings, readings / wall);
    bench_report("settings clock: CPU share", 5, 100.0 * cpu / wall, "%", true);
    return bench_exit();
}
