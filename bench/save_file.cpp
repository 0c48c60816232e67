// Saving 250 records with save_file under a new name, flushed to the disk, and
// replacing an existing file. Target: under 20 ms.
#include "bench_report.h"
#include "files_bench.h"
#include "files/datafile.h"

// Times save_file in two batches of 100 calls, first creating BENCH.DAT and then replacing it,
// from one image loaded into the global buffers. Each call needs buff_status and the queued keys
// set afresh. One failed save clears ok for good and makes the exit status 1.
int main()
{
    auto dir = bench::enter_tmpdir();
    std::string image = bench::file_image();
    memcpy(header, image.data(), HDR_TEXT);
    memcpy(disp_buff, image.data() + HDR_TEXT, image.size() - HDR_TEXT);
    disp_buff[image.size() - HDR_TEXT] = '\0';
    num_recs = 250;
    const int runs = 100;
    bool ok = true;
    auto fresh = bench::measure(runs, [&] {
        std::filesystem::remove("BENCH.DAT");
        // Eight name characters padded with blanks, four for the extension and the final zero make
        // 13.
        memcpy(file_name, "BENCH   .DAT", 13);
        buff_status = BUFF_DOWNLOADED;
        bench::keys = {bench::KEY_ENTER};
        save_file();
        ok = ok && buff_status == BUFF_SAVED;
    });
    // Relies on the file left by the last run above.
    auto replace = bench::measure(runs, [&] {
        buff_status = BUFF_DOWNLOADED;
        bench::keys = {bench::KEY_ENTER, bench::KEY_ENTER};   // name, then overwrite
        save_file();
        ok = ok && buff_status == BUFF_SAVED;
    });
    // 18595 is 345 + 250 * 73. After a failed save the size is not looked up.
    ok = ok && std::filesystem::file_size("BENCH.DAT") == 18595;
    printf("save_file: 250 records, %d runs: new file mean %.3f ms, max %.3f ms; "
           "replacing mean %.3f ms, max %.3f ms (target < 20 ms)%s\n", runs, fresh.mean_ms,
           fresh.max_ms, replace.mean_ms, replace.max_ms, ok ? "" : "  [SAVE FAILED]");
    bench::leave_tmpdir(dir);
    bench_report("save_file: 250 records, new (max)", 20, fresh.max_ms, "ms", true);
    bench_report("save_file: 250 records, replacing (max)", 20, replace.max_ms, "ms", true);
    return ok ? bench_exit() : 1;
}
