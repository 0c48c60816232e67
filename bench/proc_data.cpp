// proc_data.cpp - time of one dump processing on a full meter: 250 reading lines
// (every eighth marked CHK or CON, one with a bad checksum), many runs, per-call time.
// Target: under 100 microseconds a call.
#include "bench_report.h"
#include <chrono>
#include <cstdio>
#include <vector>

#include "dump_builder.h"
#include "readings/dump.h"
#include "readings/table.h"

using namespace dump_test;

int main(void)
{
    Hdr h;
    h.count = 250;
    std::vector<Rd> rs(250);
    for (int i = 0; i < 250; i++) {
        static char vals[250][5];
        snprintf(vals[i], sizeof vals[i], "%4d", 40 + i * 2);
        rs[i].value = vals[i];
        rs[i].mark = i % 8 == 3 ? '!' : i % 8 == 6 ? 'C' : ' ';
        rs[i].bad_sum = i == 100;
    }
    set_clock_reply();
    set_patient();
    load_dump(dump_text(h, rs), 251);

    const int runs = 20000;
    buff_status = BUFF_DOWNLOADED;
    proc_data();                                   // warm up, and check it built the table
    if (buff_status != BUFF_DOWNLOADED || num_recs != 250) {
        fprintf(stderr, "proc_data did not build the table (state %u, %u records)\n",
                buff_status, num_recs);
        return 1;
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; i++) {
        buff_status = BUFF_DOWNLOADED;
        proc_data();
    }
    auto t1 = std::chrono::steady_clock::now();
    double us = std::chrono::duration<double, std::micro>(t1 - t0).count() / runs;
    printf("proc_data, 250 readings: %.2f us per call over %d calls (target < 100 us)\n",
           us, runs);
    printf("header statistics: %.48s\n", header + 155);
    bench_report("proc_data: 250 readings", 100, us, "us", true);
    return bench_exit();
}
