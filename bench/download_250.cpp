// Downloading 250 readings from metersim on a real pty at 9600 baud, the program's bytes
// paced as on a line (link_bench.h). The dump's span runs from sending "DMP" to the
// count reaching 251, against the wire time of "DMP" and the dump. Targets: wall time
// within 2% of the wire time, CPU under 2% of the wall time; with the session traced
// (GLYMARK_TRACE into a file), wall time within 1% of the wire time.
#include "bench_report.h"
#include "link_bench.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

#include "link/link.h"
#include "link/port.h"
#include "platform/kit/kit.h"
#include "platform/serial/serial.h"

// Screen row 12, columns 29-31: the download's counter.
static double t_dmp = 0, c_dmp = 0, t_end = 0, c_end = 0;

static bool row_has(int row, const char *text)
{
    char line[81];
    for (int c = 0; c < 80; c++) line[c] = vram[row][c].ch ? (char)vram[row][c].ch : ' ';
    line[80] = 0;
    return strstr(line, text) != nullptr;
}

static char last_screen[25][81];

static void watch(void)
{
    for (int r = 0; r < 25; r++) {
        for (int c = 0; c < 80; c++) last_screen[r][c] = vram[r][c].ch ? (char)vram[r][c].ch : ' ';
        last_screen[r][80] = 0;
    }
    if (t_end != 0) return;
    bool counting = row_has(12, "Readings Received");
    bool digits = vram[12][31].ch >= '0' && vram[12][31].ch <= '9';
    if (counting && !digits) {                 // xmit_str("DMP") is about to send
        t_dmp = lbench::wall_s();
        c_dmp = lbench::cpu_s();
    } else if (counting && row_has(12, "251")) {
        t_end = lbench::wall_s();
        c_end = lbench::cpu_s();
    }
}

// One download in this process; trace: the file the session is traced into, or null.
static int run(const char *trace)
{
    // Display lines once a second, so the speed search finds the meter quickly.
    lbench::start_meter("baud = 9600\nidle_line_ms = 1000\n", "--readings", "250");
    console_use(&lbench::console_ops);
    serial_use(&lbench::paced_port);
    if (trace && serial_trace_to(trace) != 0) {
        fprintf(stderr, "download_250: cannot trace into %s\n", trace);
        lbench::stop_meter();
        return 1;
    }
    lbench::on_flush = watch;
    lbench::keys = { (uint16_t)'1', 0x1C0D };   // COM 1, then "Press any key to start"
    _wesc = 1;
    comm_ok = 0;
    download_data();
    if (comm_ok == 1) clean_up();
    serial_trace_to(nullptr);
    lbench::stop_meter();
    const char *name = trace ? "download_250 (traced)" : "download_250";
    if (t_end == 0 || t_dmp == 0) {
        printf("%s: the count never reached 251; the screen last shown:\n", name);
        for (int r = 0; r < 25; r++) printf("%s\n", last_screen[r]);
        return 1;
    }
    size_t bytes = 3 + strlen((const char *)dump_buff);
    double wire = bytes * 10.0 / 9600.0;
    double wall = t_end - t_dmp, cpu = c_end - c_dmp;
    double over = 100.0 * (wall - wire) / wire;
    printf("%s: %zu bytes, wire time %.3f s; wall %.3f s = %+.2f%% of the wire "
           "time (target within %d%%); CPU %.4f s = %.2f%% of wall (target < 2%%)\n",
           name, bytes, wire, wall, over, trace ? 1 : 2, cpu, 100.0 * cpu / wall);
    std::string figure = std::string(name) + ": wall off the wire time";
    bench_report(figure.c_str(), trace ? 1 : 2, fabs(over), "%", true);
    figure = std::string(name) + ": CPU share of wall";
    bench_report(figure.c_str(), 2, 100.0 * cpu / wall, "%", true);
    fflush(stdout);
    return bench_exit();
}

// Each run in a process of its own, so the second starts from a fresh program.
static int in_child(const char *trace)
{
    pid_t pid = fork();
    if (pid == 0) _exit(run(trace));
    int st = 1;
    if (pid < 0 || waitpid(pid, &st, 0) != pid) return 1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : 1;
}

int main()
{
    char dir[] = "/tmp/glymark-bench-trace-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string trace = std::string(dir) + "/download.trace";
    int plain = in_child(nullptr);
    int traced = in_child(trace.c_str());
    struct stat st;
    if (traced == 0 && stat(trace.c_str(), &st) == 0)
        printf("download_250 (traced): the trace holds %lld bytes\n", (long long)st.st_size);
    unlink(trace.c_str());
    rmdir(dir);
    return plain != 0 || traced != 0;
}
