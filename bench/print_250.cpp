// Printing 250 readings with print_data on the real clock.
//   file:  the printout to file:PATH. Targets: under 1 s of wall time, under 0.1 s of CPU.
//   CUPS:  through a CUPS server started here for the run (when cupsd is installed),
//          once to a ready raw queue and once to a stopped one (the 90-tick wait):
//          status look-ups per second. Target: under 20.
// The dialog's own pauses (500 ms after the key, 2000 ms at the end) are the program's
// and are reported apart from the time spent sending.
#include "bench_report.h"
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files_bench.h"
#include "virtual_clock.h"
#include "platform/term/term.h"
#include "platform/printer/printer.h"
#include "present/present.h"
#include "readings/table.h"

// Fills the global header and table with 250 readings, then runs the print dialog with queued keys
// against a file, a ready CUPS queue and a stopped one. Each run goes through print_once, which
// puts a table of forwarding functions in front of the chosen printer; they leave time stamps and
// a read count in globals that print_once turns into a Run. The server must be started before its
// queue is used, and is stopped whether or not the start succeeded. A printout of the wrong size
// makes the exit status 1 whatever the timings say.
extern char **environ;

namespace {

// Seconds on the monotonic clock, so a change of the system time cannot distort a difference; only
// differences mean anything.
double now_s(void)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// User plus system time of this process alone. RUSAGE_SELF leaves out children, so the CUPS server
// and the command-line tools are not counted.
double cpu_s(void)
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 +
           (double)ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

// The printer chosen, seen through a proxy that times the printout from initialise to
// finish and counts status reads.
const PrinterOps *inner;
double t_init, t_finish, t_first_read, t_last_read;
long status_reads;
// Stamped before the real init, as p_finish stamps after the real finish, so the interval includes
// both calls.
unsigned char p_init(void) { t_init = now_s(); return inner->init(); }
unsigned char p_put(int ch) { return inner->put(ch); }
unsigned char p_status(void)
{
    t_last_read = now_s();
    // The count doubles as the first-read flag, so print_once must zero it before each run.
    if (status_reads++ == 0)
        t_first_read = t_last_read;
    return inner->status();
}
void p_finish(void) { inner->finish(); t_finish = now_s(); }
int p_pending(int64_t wait_us) { return inner->pending(wait_us); }
void p_why(char *out, int cap) { inner->why(out, cap); }
const PrinterOps proxy = { p_init, p_put, p_status, p_finish, p_pending, p_why, nullptr,
                          nullptr };

// The results of one run. print_once fills it by position, so the order of the fields matters.
struct Run {
    double send_s, total_s, cpu_s;
    long reads;
    unsigned long lookups;
    double reading_s;                   // from the first status read to the last
};

// One print_data with the keys given; the printer chosen from `setting`.
Run print_once(const char *setting, std::deque<uint16_t> keys)
{
    printer_choose(setting);
    // Keep the chosen printer before the proxy goes in; the proxy's functions forward through
    // inner.
    inner = printer;
    printer_use(&proxy);
    bench::keys = std::move(keys);
    status_reads = 0;
    // prn_lookups is a running count, so the run's share is the difference: 40 before and 55 after
    // gives 15.
    unsigned long looks = prn_lookups;
    double c0 = cpu_s(), w0 = now_s();
    print_data();
    // send_s spans only init to finish, while total_s covers the whole dialog with its pauses.
    Run r{ t_finish - t_init, now_s() - w0, cpu_s() - c0, status_reads, prn_lookups - looks,
           t_last_read - t_first_read };
    printer_use(nullptr);
    return r;
}

// Size in bytes, or -1 when stat fails. A file not yet created thus compares as smaller than the
// expected size, and the wait loop in main keeps going.
long file_size(const std::string &p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

// Runs a command found on PATH with its output discarded and waits for it. Returns its exit
// status, or -1 if it could not be spawned or was ended by a signal.
int run_cmd(std::initializer_list<const char *> args)
{
    std::vector<char *> argv;
    for (const char *a : args)
        argv.push_back(const_cast<char *>(a));
    // posix_spawnp needs a null pointer to mark the end of the arguments.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A CUPS server for this run, as the end-to-end test starts one: its own socket and
// directories, a raw queue behind a capture backend of our own.
struct Cupsd {
    std::string dir;
    pid_t pid = -1;

    // Builds the directory tree and configuration, spawns cupsd, waits until it answers and adds
    // the queue. On false the directory or the process may remain, so the caller still has to call
    // stop.
    bool start(void)
    {
        char tmpl[] = "/tmp/glymark-bench-cups-XXXXXX";
        if (!mkdtemp(tmpl))
            return false;
        dir = tmpl;
        chmod(dir.c_str(), 0755);           // the backend runs as user lp
        for (const char *d : { "run", "spool", "cache", "state", "log", "tmp", "ppd", "bin",
                               "bin/backend", "capture" })
            std::filesystem::create_directories(dir + "/" + d);
        // The backend, running as another user, must be able to create out.bin here. chmod sets
        // the mode regardless of the umask.
        chmod((dir + "/capture").c_str(), 0777);
        // ServerBin points into this directory, so the system's daemons and filters are linked in
        // beside our own backend.
        symlink("/usr/lib/cups/daemon", (dir + "/bin/daemon").c_str());
        symlink("/usr/lib/cups/filter", (dir + "/bin/filter").c_str());
        std::string be = dir + "/bin/backend/capture";
        // With no arguments a backend lists its devices; with six, the last names the file to
        // print; otherwise the job comes on standard input. Output is appended to the path in the
        // device URI.
        std::ofstream(be) << "#!/bin/sh\n"
                             "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
                             "out=\"${DEVICE_URI#capture:}\"\n"
                             "if [ $# -ge 6 ]; then cat -- \"$6\" >> \"$out\"; else cat >> \"$out\"; fi\n";
        chmod(be.c_str(), 0755);
        std::ofstream(dir + "/cupsd.conf")
            << "Listen " << dir << "/run/cups.sock\nLogLevel warn\nBrowsing No\n"
            << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
            << "<Policy default>\n  JobPrivateAccess all\n  JobPrivateValues none\n"
            << "  SubscriptionPrivateAccess all\n  SubscriptionPrivateValues none\n"
            << "  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n</Policy>\n";
        std::ofstream(dir + "/cups-files.conf")
            << "ServerRoot " << dir << "\nRequestRoot " << dir << "/spool\nCacheDir " << dir
            << "/cache\nStateDir " << dir << "/state\nTempDir " << dir << "/tmp\nServerBin "
            << dir << "/bin\nDataDir /usr/share/cups\nAccessLog " << dir
            << "/log/access_log\nErrorLog " << dir << "/log/error_log\nPageLog " << dir
            << "/log/page_log\n";
        std::string conf = dir + "/cupsd.conf", files = dir + "/cups-files.conf";
        // -f keeps cupsd in the foreground, so the pid from the spawn stays that of the server,
        // which stop signals.
        const char *argv[] = { "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr };
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        int rc = posix_spawnp(&pid, "cupsd", &fa, nullptr, const_cast<char **>(argv), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            // Resets the pid so that stop does not signal a process that was never started.
            pid = -1;
            return false;
        }
        // Set before the first lpstat, because run_cmd hands this environment to the tools and
        // they must reach this server, not the system's.
        setenv("CUPS_SERVER", (dir + "/run/cups.sock").c_str(), 1);
        // Up to 100 tries with 0.1 s between them, about 10 s plus the time lpstat itself takes.
        for (int i = 0; i < 100; i++) {
            if (run_cmd({ "lpstat", "-r" }) == 0)
                return run_cmd({ "lpadmin", "-p", "bench_q", "-E", "-v",
                                 ("capture:" + dir + "/capture/out.bin").c_str(), "-m",
                                 "raw" }) == 0;
            usleep(100000);
        }
        return false;
    }
    void stop(void)
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            int st;
            // Allows about 5 s (50 waits of 0.1 s) for an orderly exit.
            for (int i = 0; i < 50 && waitpid(pid, &st, WNOHANG) == 0; i++)
                usleep(100000);
            // If the loop has already reaped the child, waitpid returns -1 here, so only a server
            // still running is killed.
            if (waitpid(pid, &st, WNOHANG) == 0) {
                kill(pid, SIGKILL);
                waitpid(pid, &st, 0);
            }
            pid = -1;
        }
        // Empty when mkdtemp failed; then there is nothing to remove.
        if (!dir.empty())
            std::filesystem::remove_all(dir);
    }
};

} // namespace

int main()
{
    auto dir = bench::enter_tmpdir();
    clock_virtual(false);               // real time: the waits and pauses really pass
    std::string image = bench::file_image();
    // The image starts with 345 bytes of header, and the table follows directly. Both copies get a
    // terminating zero.
    memcpy(header, image.data(), 345);
    header[345] = header[346] = 0;
    memcpy(disp_buff, image.data() + 345, image.size() - 345);
    disp_buff[image.size() - 345] = 0;
    num_recs = 250;
    buff_status = BUFF_DOWNLOADED;
    // 2 + 53 + 345 + 18250 + 1 = 18651 bytes.
    const long printout = 2 + 53 + 345 + 250 * 73 + 1;   // LF CR, title, header, table, FF
    int fails = 0;

    std::string out = (dir / "printout.txt").string();
    Run f = print_once(("file:" + out).c_str(), { bench::KEY_ENTER });
    bool same = file_size(out) == printout;
    printf("print_250 file: %ld bytes sent in %.1f ms wall, %.1f ms CPU for the whole dialog "
           "(targets < 1000 ms, < 100 ms); with the dialog's pauses %.2f s%s\n",
           printout, f.send_s * 1e3, f.cpu_s * 1e3, f.total_s, same ? "" : "  [WRONG SIZE]");
    fails += !same;
    bench_report("print_250 file: sent", 1000, f.send_s * 1e3, "ms", true);
    bench_report("print_250 file: CPU for the dialog", 100, f.cpu_s * 1e3, "ms", true);

    Cupsd cups;
    if (!cups.start()) {
        // A missing server only skips this part; fails is left as it was.
        printf("print_250 cups: skipped, no CUPS server could be started (is Debian's cups "
               "installed?)\n");
        cups.stop();
    } else {
        Run r = print_once("bench_q", { bench::KEY_ENTER });
        std::string cap = cups.dir + "/capture/out.bin";
        // The queue delivers after print_data has returned, so wait up to about 10 s for the full
        // size.
        for (int i = 0; i < 100 && file_size(cap) < printout; i++)
            usleep(100000);
        bool arrived = file_size(cap) == printout;
        printf("print_250 cups, ready queue: %ld bytes in %.1f ms, %ld status reads, %lu "
               "look-ups%s\n",
               printout, r.send_s * 1e3, r.reads, r.lookups,
               arrived ? "" : "  [PRINTOUT DID NOT ARRIVE]");
        fails += !arrived;

        run_cmd({ "cupsdisable", "bench_q" });
        Run s = print_once("bench_q", { bench::KEY_ENTER, bench::KEY_ESC });
        // Divided by the span between the first and last status read, so the dialog's pauses do
        // not dilute the rate: 50 look-ups over 5 s make 10 a second.
        double wait_rate = (double)s.lookups / s.reading_s;
        printf("print_250 cups, stopped queue: the 90-tick wait took %.2f s with %ld status "
               "reads and %lu look-ups: %.1f per second (target < 20)\n",
               s.reading_s, s.reads, s.lookups, wait_rate);
        bench_report("print_250 cups: look-ups while the queue is stopped", 20, wait_rate,
                     "/s", true);
        cups.stop();
    }
    bench::leave_tmpdir(dir);
    return fails ? 1 : bench_exit();
}
