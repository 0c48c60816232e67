// link_bench.h - the meter simulator on a real pty for the link's benchmarks, a console
// that answers the program's key waits from a short script in real time, and a port
// that paces the program's bytes as a line does.
#pragma once
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <deque>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/clock/clock.h"
#include "platform/serial/serial.h"
#include "platform/term/term.h"

namespace lbench {

inline pid_t sim_pid = -1;
inline char scen_path[64];

// The simulator binary: METERSIM_BIN, else next to this program.
inline std::string metersim_bin(void)
{
    if (const char *e = getenv("METERSIM_BIN")) return e;
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "metersim";
    self[n] = 0;
    std::string s = self;
    return s.substr(0, s.rfind('/') + 1) + "metersim";
}

// Starts metersim with a scenario text (and extra arguments); returns its pty path
// and points GLYMARK_PORTS at it.
inline std::string start_meter(const std::string &scenario, const char *extra1 = nullptr,
                               const char *extra2 = nullptr)
{
    strcpy(scen_path, "/tmp/glymark-bench-XXXXXX");
    int sf = mkstemp(scen_path);
    if (sf < 0 || write(sf, scenario.data(), scenario.size()) != (ssize_t)scenario.size()) {
        fprintf(stderr, "bench: cannot write the scenario\n");
        exit(1);
    }
    close(sf);
    int p[2];
    if (pipe(p) != 0) exit(1);
    std::string bin = metersim_bin();
    sim_pid = fork();
    if (sim_pid == 0) {
        dup2(p[1], 1);
        close(p[0]);
        close(p[1]);
        int nul = open("/dev/null", O_WRONLY);
        if (nul >= 0) dup2(nul, 2);
        execl(bin.c_str(), bin.c_str(), "-s", scen_path, extra1, extra2, (char *)nullptr);
        _exit(127);
    }
    close(p[1]);
    std::string path;
    char c;
    while (read(p[0], &c, 1) == 1 && c != '\n') path += c;
    close(p[0]);
    if (path.empty()) {
        fprintf(stderr, "bench: %s gave no pty path\n", bin.c_str());
        exit(1);
    }
    setenv("GLYMARK_PORTS", path.c_str(), 1);
    return path;
}

inline void stop_meter(void)
{
    if (sim_pid > 0) {
        kill(sim_pid, SIGTERM);
        waitpid(sim_pid, nullptr, 0);
        sim_pid = -1;
    }
    unlink(scen_path);
}

inline double cpu_s(void)
{
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 +
           (double)ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

inline double wall_s(void) { return (double)clock_us() / 1e6; }

// The termios port with the program's bytes paced at 10 bits a byte, as a UART shifts
// them out: a pty takes them at once, so without this a command reached the meter in no
// time and a wire-time figure that counts the command's bytes read below the wire.
// Each byte is handed over when it would have arrived at the far end.
inline int paced_baud = 9600;
inline uint64_t line_free_us = 0;       // when the last byte handed over has arrived
inline int p_ports(void) { return serial_termios.ports(); }
inline const char *p_path(int port) { return serial_termios.path(port); }
inline int p_open(int port) { return serial_termios.open(port); }
inline int p_speed(int i)
{
    int r = serial_termios.speed(i);
    if (r == 0) paced_baud = speed_bauds[i];
    return r;
}
inline int p_put(unsigned char c, int64_t timeout_us)
{
    uint64_t now = mono_us();
    uint64_t start = now > line_free_us ? now : line_free_us;
    line_free_us = start + 10000000u / (uint64_t)paced_baud;
    mono_sleep_us((int64_t)(line_free_us - now));
    return serial_termios.put(c, timeout_us);
}
inline int p_wait(int64_t timeout_us) { return serial_termios.wait(timeout_us); }
inline int p_get(unsigned char *b, unsigned char *e, int cap) { return serial_termios.get(b, e, cap); }
inline void p_close(void) { serial_termios.close(); }
inline const SerialOps paced_port = { p_ports, p_path, p_open, p_speed, p_put, p_wait, p_get,
                                      p_close };

// Keys for the program's blocking waits, one per wait; Escape once they run out.
inline std::deque<uint16_t> keys;
inline void (*on_flush)(void) = nullptr;

inline void k_flush(void) { if (on_flush) on_flush(); }
inline bool k_poll(ConEvent *ev, int timeout_ms)
{
    ev->type = ConEvent::NONE;
    if (timeout_ms == 0) return false;
    ev->type = ConEvent::KEY;
    ev->key = 0x011B;
    if (!keys.empty()) {
        ev->key = keys.front();
        keys.pop_front();
    }
    return true;
}
inline void k_bell(void) {}
inline const ConsoleOps console_ops = { k_flush, k_poll, k_bell, false };

}  // namespace lbench
