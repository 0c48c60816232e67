// One-line scroll in the scrolling view: glymark on a pty reads a 250-reading data file,
// opens Display, puts the marker on the last list row and then takes Down after Down,
// each one scrolling the list by a line. Per Down: the CPU time the program used (from
// /proc/<pid>/schedstat) and the bytes it wrote to the terminal.
// Targets: under 1 ms of CPU and under 400 bytes.
#include "bench_report.h"
#include <algorithm>
#include <vector>

#include "files_bench.h"
#include "pty_child.h"

// Nanoseconds the process has run on a CPU, or -1.
static long long cpu_ns(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/schedstat", (int)pid);
    FILE *f = fopen(path, "r");
    if (!f) return -1;
    long long ns = -1;
    if (fscanf(f, "%lld", &ns) != 1) ns = -1;
    fclose(f);
    return ns;
}

// Reads until the program has written something and then been quiet for quiet_ms.
static void wait_quiet(PtyChild *c, size_t from, int quiet_ms)
{
    uint64_t deadline = bench_now_us() + 2000000;
    size_t seen = c->out.size();
    while (bench_now_us() < deadline) {
        pty_drain(c, quiet_ms);
        if (c->out.size() == seen && seen > from) return;
        seen = c->out.size();
    }
}

// The 250-reading file with readings that differ as real ones do, column by column: day,
// date, time, value, flags and a note on each, so no row repeats much of its neighbour
// and the terminal cannot be spared a changed line by chance.
static std::string varied_image(void)
{
    static const char *days[] = { "MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN" };
    static const char *notes[] = { "after breakfast", "before lunch", "jogging 5 km",
                                   "felt dizzy", "new strip box", "late dinner",
                                   "insulin 12 U", "" };
    std::string s = bench::file_image().substr(0, 345);
    unsigned seed = 12345;
    auto rnd = [&](unsigned n) { seed = seed * 1103515245u + 12345u; return (seed >> 16) % n; };
    for (int i = 0; i < 250; i++) {
        char f[80];
        snprintf(f, sizeof f, "%s  %02u/%02u/93  %02u:%02u:%02u %s   %4u    %u    %s %s  %-20s",
                 days[i % 7], 1 + rnd(12), 1 + rnd(28), 1 + rnd(12), rnd(60), rnd(60),
                 rnd(2) ? "AM" : "PM", 40 + rnd(400), rnd(10), rnd(5) ? "   " : "CHK",
                 rnd(7) ? "   " : "INV", notes[rnd(8)]);
        std::string r(f, 71);
        s += r + "\r\n";
    }
    return s;
}

static bool step(PtyChild *c, const char *keys, const char *wait_text)
{
    size_t mark = c->out.size();
    if (write(c->fd, keys, strlen(keys)) != (ssize_t)strlen(keys)) return false;
    if (!pty_wait_for(c, wait_text, mark, 5000)) {
        fprintf(stderr, "'%s' did not appear within 5 s\n", wait_text);
        return false;
    }
    return true;
}

int main(int argc, char **argv)
{
    const char *program = bench_program(argc, argv);
    const int downs = argc > 2 ? atoi(argv[2]) : 100;
    char dir[] = "/tmp/glymark-bench-XXXXXX";
    if (!mkdtemp(dir)) { perror("mkdtemp"); return 1; }
    std::ofstream(std::string(dir) + "/GL051993.DAT", std::ios::binary) << varied_image();

    PtyChild c;
    if (!pty_spawn(&c, program, dir)) { perror("forkpty"); return 1; }
    bool ok = pty_wait_for(&c, "ESCAPE to exit", 0, 5000)
        && step(&c, "\r", "MAIN MENU")
        && step(&c, "r", "Read METER Data File")
        && step(&c, "\r", "Select Option")
        && step(&c, "d", "Display Data File");
    if (!ok) {
        fprintf(stderr, "could not reach the view; last output: %s\n", c.out.substr(c.out.size() > 600 ? c.out.size() - 600 : 0).c_str());
        pty_finish(&c);
        return 1;
    }
    wait_quiet(&c, 0, 100);
    for (int i = 0; i < 16; i++) {             // the marker to the last list row
        size_t mark = c.out.size();
        if (write(c.fd, "\033[B", 3) != 3) return 1;
        wait_quiet(&c, mark, 20);
    }

    std::vector<double> cpu_us, bytes;
    for (int i = 0; i < downs; i++) {
        long long t0 = cpu_ns(c.pid);
        size_t mark = c.out.size();
        if (write(c.fd, "\033[B", 3) != 3) break;
        wait_quiet(&c, mark, 20);
        long long t1 = cpu_ns(c.pid);
        if (t0 < 0 || t1 < 0) { fprintf(stderr, "no schedstat for the child\n"); break; }
        cpu_us.push_back((double)(t1 - t0) / 1000.0);
        bytes.push_back((double)(c.out.size() - mark));
    }
    pty_finish(&c);
    std::string cleanup = std::string("rm -rf ") + dir;
    if (system(cleanup.c_str()) != 0) { /* a temp dir left behind */ }
    if (cpu_us.empty()) return 1;

    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    printf("view one-line scroll (Down on the last list row), %zu scrolls: CPU median %.0f us, "
           "max %.0f us (target < 1000 us); terminal bytes median %.0f, max %.0f "
           "(target < 400)\n",
           cpu_us.size(), median(cpu_us), *std::max_element(cpu_us.begin(), cpu_us.end()),
           median(bytes), *std::max_element(bytes.begin(), bytes.end()));
    bench_report("view one-line scroll: CPU (median)", 1000, median(cpu_us), "us", true);
    bench_report("view one-line scroll: terminal bytes (median)", 400, median(bytes), "bytes",
                 true);
    return bench_exit();
}
