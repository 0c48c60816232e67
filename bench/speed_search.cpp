// The speed search over the four speeds against a silent meter on a real pty: about
// 22 seconds of listening. Target: under 1% of one core.
#include "bench_report.h"
#include "link_bench.h"

#include "link/link.h"
#include "link/port.h"

int main()
{
    lbench::start_meter("silent = yes\n");
    console_use(&lbench::console_ops);
    lbench::keys = { (uint16_t)'1' };     // COM 1; the failure box then gets Escape
    comm_ok = 0;
    double w0 = lbench::wall_s(), c0 = lbench::cpu_s();
    init_comm();
    double wall = lbench::wall_s() - w0, cpu = lbench::cpu_s() - c0;
    lbench::stop_meter();
    printf("speed_search: silent meter, 4 speeds: %.2f s wall, %.3f s CPU = %.3f%% of one "
           "core (target < 1%%); found %s\n",
           wall, cpu, 100.0 * cpu / wall, comm_ok ? "a meter (unexpected)" : "none");
    bench_report("speed_search: CPU share, silent meter", 1, 100.0 * cpu / wall, "%", true);
    return comm_ok == 0 && wall > 20.0 ? bench_exit() : 1;
}
