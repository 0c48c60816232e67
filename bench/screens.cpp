// The real program on a pty against metersim (9600 baud, paced a byte at a time): how
// often it wakes while each screen waits for a key, and its anonymous resident memory.
//   - wake-ups a second, from voluntary_ctxt_switches in /proc/PID/status over a few
//     seconds of waiting: main menu, settings screen (its live clock), data menu, the
//     view, the plot (GLYMARK_GRAPHICS=png:PATH) waiting for its key. A waiting screen
//     sleeps in poll(); only the settings screen reads the meter's clock, once a second.
//   - the settings screen's CPU share meanwhile (target under 1%).
//   - anonymous resident memory (Anonymous: in /proc/PID/smaps_rollup) at the title
//     screen and once the plot has been drawn.
// Usage: bench_screens PATH-TO-GLYMARK [SECONDS-PER-SCREEN]
#include "bench_report.h"
#include "link_bench.h"
#include "pty_child.h"

#include <cmath>
#include <fstream>
#include <sys/stat.h>

// A field of a /proc/PID file ("name: value ..."), or -1.
static long proc_field(pid_t pid, const char *file, const char *name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    std::string line;
    size_t n = strlen(name);
    while (std::getline(in, line))
        if (line.compare(0, n, name) == 0 && line.size() > n && line[n] == ':')
            return atol(line.c_str() + n + 1);
    return -1;
}

static bool step(PtyChild *c, const char *keys, const char *want, int timeout_ms)
{
    size_t mark = c->out.size();
    if (keys && write(c->fd, keys, strlen(keys)) != (ssize_t)strlen(keys)) return false;
    if (pty_wait_for(c, want, mark, timeout_ms)) return true;
    fprintf(stderr, "\"%s\" did not appear within %d ms\n", want, timeout_ms);
    if (getenv("BENCH_DEBUG")) fwrite(c->out.data() + mark, 1, c->out.size() - mark, stderr);
    return false;
}

struct Waiting { double per_s, cpu_share; };

// Wake-ups a second and CPU share while the screen waits for `ms`, the output read
// all along (as a terminal does). A settling pause first.
static Waiting measure(PtyChild *c, int ms)
{
    pty_drain(c, 500);
    long before = proc_field(c->pid, "status", "voluntary_ctxt_switches");
    double cpu0 = pty_cpu_seconds(c->pid);
    uint64_t t0 = bench_now_us();
    pty_drain(c, ms);
    long after = proc_field(c->pid, "status", "voluntary_ctxt_switches");
    double cpu1 = pty_cpu_seconds(c->pid);
    double wall = (double)(bench_now_us() - t0) / 1e6;
    if (before < 0 || after < 0 || cpu0 < 0 || cpu1 < 0) return { NAN, NAN };
    return { (double)(after - before) / wall, 100.0 * (cpu1 - cpu0) / wall };
}

static double anon_mib(pid_t pid)
{
    long kb = proc_field(pid, "smaps_rollup", "Anonymous");
    return kb < 0 ? NAN : (double)kb / 1024.0;
}

// Targets: a screen that waits for a key does not wake at all (0.5 a second allows for
// a stray signal or resize); the settings screen reads the clock once a second in two
// or three wake-ups. Memory: fixed buffers and one graph picture; measured 1.4 and
// 2.2 MiB, so these catch a doubling or a leak, not noise.
constexpr double IDLE_WAKEUPS = 0.5, SETTINGS_WAKEUPS = 5, SETTINGS_CPU = 1;
constexpr double TITLE_MIB = 4, PLOT_MIB = 6;

int main(int argc, char **argv)
{
    const char *program = bench_program(argc, argv);
    const int ms = (argc > 2 ? atoi(argv[2]) : 4) * 1000;
    char dir[] = "/tmp/glymark-bench-XXXXXX";
    if (!mkdtemp(dir)) { perror("mkdtemp"); return 1; }
    std::string png = std::string(dir) + "/plot.png";
    setenv("GLYMARK_GRAPHICS", ("png:" + png).c_str(), 1);
    lbench::start_meter("baud = 9600\n", "--readings", "40");   // sets GLYMARK_PORTS

    PtyChild c;
    if (!pty_spawn(&c, program, dir)) { perror("forkpty"); lbench::stop_meter(); return 1; }
    Waiting menu{ NAN, NAN }, settings{ NAN, NAN }, data{ NAN, NAN }, view{ NAN, NAN },
        plot{ NAN, NAN };
    double title_mib = NAN, plot_mib = NAN;
    bool ok = step(&c, nullptr, "ESCAPE to exit", 5000);
    if (ok) {
        pty_drain(&c, 500);
        title_mib = anon_mib(c.pid);
        ok = step(&c, "\r", "MAIN MENU", 5000);
    }
    if (ok) {
        menu = measure(&c, ms);
        ok = step(&c, "v", "or Escape to abort", 5000) &&
             step(&c, "1", "Select setting to modify", 20000);
    }
    if (ok) {
        settings = measure(&c, ms);
        ok = step(&c, "\033", "MAIN MENU", 20000) &&
             step(&c, "d", "Press any key to start", 20000) &&
             step(&c, "\r", "Select Option", 60000);
    }
    if (ok) {
        data = measure(&c, ms);
        ok = step(&c, "d", "Press Escape to return to menu", 5000);
    }
    if (ok) {
        view = measure(&c, ms);
        ok = step(&c, "\033", "Select Option", 5000) &&
             step(&c, "l", "Enter starting and ending", 5000) &&
             step(&c, "\r\r", "values selected for plotting", 5000);
    }
    if (ok) {
        size_t mark = c.out.size();
        ok = write(c.fd, "\r\r", 2) == 2;
        struct stat st;
        for (int i = 0; ok && i < 100 && !(stat(png.c_str(), &st) == 0 && st.st_size > 0); i++)
            pty_drain(&c, 50);
        ok = ok && stat(png.c_str(), &st) == 0 && st.st_size > 0;
        if (!ok) fprintf(stderr, "the plot wrote no PNG\n");
        (void)mark;
    }
    if (ok) {
        plot = measure(&c, ms);
        plot_mib = anon_mib(c.pid);
    }
    pty_finish(&c);
    lbench::stop_meter();
    std::string cleanup = std::string("rm -rf ") + dir;
    if (system(cleanup.c_str()) != 0) { /* a temp dir left behind */ }

    bench_report("wake-ups: main menu", IDLE_WAKEUPS, menu.per_s, "/s", true);
    bench_report("wake-ups: settings screen", SETTINGS_WAKEUPS, settings.per_s, "/s", true);
    bench_report("settings screen: CPU share", SETTINGS_CPU, settings.cpu_share, "%", true);
    bench_report("wake-ups: data menu", IDLE_WAKEUPS, data.per_s, "/s", true);
    bench_report("wake-ups: view", IDLE_WAKEUPS, view.per_s, "/s", true);
    bench_report("wake-ups: plot waiting for a key", IDLE_WAKEUPS, plot.per_s, "/s", true);
    bench_report("anonymous memory: title screen", TITLE_MIB, title_mib, "MiB", true);
    bench_report("anonymous memory: after a plot", PLOT_MIB, plot_mib, "MiB", true);
    return ok ? bench_exit() : 1;
}
