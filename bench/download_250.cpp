// Downloading 250 readings from metersim on a real pty at 9600 baud. The dump's span
// runs from sending "DMP" to the count reaching 251. Targets: wall time within 2% of
// the dump's wire time, CPU under 2% of the wall time.
#include "bench_report.h"
#include "link_bench.h"

#include <cstring>

#include "link/link.h"
#include "link/port.h"
#include "platform/kit/kit.h"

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

int main()
{
    // Display lines once a second, so the speed search finds the meter quickly.
    lbench::start_meter("baud = 9600\nidle_line_ms = 1000\n", "--readings", "250");
    console_use(&lbench::console_ops);
    lbench::on_flush = watch;
    lbench::keys = { (uint16_t)'1', 0x1C0D };   // COM 1, then "Press any key to start"
    _wesc = 1;
    comm_ok = 0;
    download_data();
    if (comm_ok == 1) clean_up();
    lbench::stop_meter();
    if (t_end == 0 || t_dmp == 0) {
        printf("download_250: the count never reached 251; the screen last shown:\n");
        for (int r = 0; r < 25; r++) printf("%s\n", last_screen[r]);
        return 1;
    }
    size_t bytes = 3 + strlen((const char *)dump_buff);
    double wire = bytes * 10.0 / 9600.0;
    double wall = t_end - t_dmp, cpu = c_end - c_dmp;
    printf("download_250: %zu bytes, wire time %.3f s; wall %.3f s = %+.2f%% of the wire "
           "time (target within 2%%); CPU %.4f s = %.2f%% of wall (target < 2%%)\n",
           bytes, wire, wall, 100.0 * (wall - wire) / wire, cpu, 100.0 * cpu / wall);
    bench_report("download_250: wall off the wire time", 2, fabs(100.0 * (wall - wire) / wire),
                 "%", true);
    bench_report("download_250: CPU share of wall", 2, 100.0 * cpu / wall, "%", true);
    return bench_exit();
}
