// Idle CPU: glymark on its main menu for 10 s; the CPU time it used meanwhile, from
// /proc/<pid>/stat (target: under 0.05 s). Waiting for a key must block, not spin.
#include "bench_report.h"
#include <sys/stat.h>

#include "pty_child.h"

int main(int argc, char **argv)
{
    const char *program = bench_program(argc, argv);
    const int seconds = argc > 2 ? atoi(argv[2]) : 10;
    char dir[] = "/tmp/glymark-bench-XXXXXX";
    if (!mkdtemp(dir)) { perror("mkdtemp"); return 1; }

    PtyChild c;
    if (!pty_spawn(&c, program, dir)) { perror("forkpty"); return 1; }
    if (!pty_wait_for(&c, "ESCAPE to exit", 0, 5000)) {
        fprintf(stderr, "the title screen did not appear within 5 s\n");
        pty_finish(&c);
        return 1;
    }
    size_t mark = c.out.size();
    if (write(c.fd, "\r", 1) != 1 || !pty_wait_for(&c, "MAIN MENU", mark, 5000)) {
        fprintf(stderr, "the main menu did not appear within 5 s\n");
        pty_finish(&c);
        return 1;
    }
    pty_drain(&c, 300);                        // let the menu settle
    double before = pty_cpu_seconds(c.pid);
    pty_drain(&c, seconds * 1000);
    double after = pty_cpu_seconds(c.pid);
    pty_finish(&c);
    std::string cleanup = std::string("rm -rf ") + dir;
    if (system(cleanup.c_str()) != 0) { /* a temp dir left behind */ }
    if (before < 0 || after < 0) {
        fprintf(stderr, "could not read the child's CPU time\n");
        return 1;
    }
    printf("idle CPU on the main menu: %.3f s over %d s (target < 0.05 s)\n", after - before,
           seconds);
    bench_report("idle CPU on the main menu, 10 s", 0.05, after - before, "s", true);
    return bench_exit();
}
