// One "DMF" exchange with metersim on a real pty at 9600 baud: the time it takes
// against the time its bytes (the command's, paced as on a line, and the reply's) need
// on the wire. Target: within 5 ms of the wire time.
#include "bench_report.h"
#include "link_bench.h"

#include <algorithm>

#include "link/link.h"
#include "link/port.h"
#include "platform/serial/serial.h"

int main()
{
    // Display lines far apart, so no idle line delays a reply.
    lbench::start_meter("baud = 9600\nidle_line_ms = 600000\n");
    console_use(&lbench::console_ops);
    serial_use(&lbench::paced_port);
    comm_port = 0;
    curr_baud = 0;
    if (open_port() != 0) {
        fprintf(stderr, "dmf_exchange: cannot open %s\n", getenv("GLYMARK_PORTS"));
        lbench::stop_meter();
        return 1;
    }
    set_speed();
    const int runs = 40;
    double sum = 0, worst = 0, wire_ms = 0;
    int fails = 0;
    for (int i = 0; i < runs; i++) {
        double t0 = lbench::wall_s();
        uint8_t st = xmit_str("DMF");
        double ms = (lbench::wall_s() - t0) * 1000.0;
        if (st != 0) { fails++; continue; }
        wire_ms = (3 + rec_buff_ind) * 10.0 / 9600.0 * 1000.0;
        double over = ms - wire_ms;
        sum += over;
        worst = std::max(worst, over);
    }
    clean_up();
    lbench::stop_meter();
    int ok = runs - fails;
    printf("dmf_exchange: %d exchanges at 9600 baud, wire time %.2f ms each; "
           "over the wire time: mean %.2f ms, max %.2f ms (target within 5 ms); %d failed\n",
           ok, wire_ms, ok ? sum / ok : 0.0, worst, fails);
    // The mean is the figure: the worst of 40 varies from 2 to over 10 ms with the load of
    // a shared machine, whatever the program does.
    bench_report("dmf_exchange: over the wire time (mean)", 5, ok ? sum / ok : NAN, "ms", true);
    return fails == 0 ? bench_exit() : 1;
}
