// metersim - a simulated meter on a pseudo-terminal (or on a given serial device).
//
//   metersim [-s SCENARIO] [-d DEVICE] [-l LOGFILE] [--readings N] [-w FILE]
//            [--clock-reply 12|24] [--link PATH]
//   metersim --help | --version
//   metersim --replay TRACE [--fast] [-l LOGFILE]
//
// Prints the path the program should open on its first line, then answers like a
// meter until SIGINT, SIGTERM or SIGHUP. Every command received goes to LOGFILE (or
// standard error), one a line. Standard input is not read, so the simulator can run in
// the background of a script. Details in README.md of this folder.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <vector>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include "meter.h"
#include "replay.h"

static uint64_t mono_us(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000u + (uint64_t)ts.tv_nsec / 1000u;
}

static int speed_baud(speed_t s)
{
    switch (s) {
    case B0: return 0;
    case B300: return 300;
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return -1;                 // some other speed: never the meter's
    }
}

static speed_t baud_speed(int baud)
{
    switch (baud) {
    case 300: return B300;
    case 1200: return B1200;
    case 2400: return B2400;
    default: return B9600;
    }
}

// Raw 8N1 without flow control, at the given speed.
static int make_raw(int fd, speed_t sp)
{
    struct termios t;
    if (tcgetattr(fd, &t) != 0) return -1;
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, sp);
    cfsetospeed(&t, sp);
    return tcsetattr(fd, TCSANOW, &t);
}

// A command as one log line: carriage returns and other control bytes escaped. The
// line is written in one piece and at once, so whoever watches the log (a terminal, a
// pipe, tail -f) sees each command whole as it arrives, never a part of one.
static void log_command(FILE *f, const std::string &c)
{
    std::string line;
    for (unsigned char ch : c) {
        char esc[8];
        if (ch == '\r') line += "\\r";
        else if (ch < 0x20 || ch > 0x7E || ch == '\\') {
            snprintf(esc, sizeof esc, "\\x%02X", ch);
            line += esc;
        } else line += (char)ch;
    }
    line += '\n';
    fwrite(line.data(), 1, line.size(), f);
    fflush(f);
}

static void usage(FILE *f)
{
    fputs("usage: metersim [-s SCENARIO] [-d DEVICE] [-l LOGFILE] [--readings N] [-w FILE]\n"
          "       metersim --replay TRACE [--fast] [-l LOGFILE]\n"
          "       metersim [--help | --version]\n"
          "  -s SCENARIO   load the meter from a scenario file (default: built-in meter)\n"
          "  -d DEVICE     speak on this serial device instead of a new pseudo-terminal\n"
          "  -l LOGFILE    append every command received to LOGFILE (default: stderr)\n"
          "  --readings N  replace the readings with N generated ones (0-999)\n"
          "  -w FILE       write the resulting scenario to FILE and exit\n"
          "  --clock-reply 12|24  answer the clock queries in that form, whatever the\n"
          "                time format setting says\n"
          "  --link PATH   offer the pty at PATH, a symbolic link to it; SIGUSR1 unplugs\n"
          "                the line, SIGUSR2 plugs a new one in at the same PATH\n"
          "  --replay TRACE  play the meter's side of a recorded session (GLYMARK_TRACE)\n"
          "  --fast          send the recorded replies at once, not with the recorded gaps\n"
          "  -h, --help    show this help and exit\n"
          "  -V, --version show the version and exit\n"
          "  exit status with --replay: 0 the whole recording was met, 3 the program\n"
          "  differed from it (the log says where), 4 stopped before its end\n",
          f);
}

// Exit statuses of a replay.
constexpr int REPLAY_MET = 0, REPLAY_DIFFERS = 3, REPLAY_UNFINISHED = 4;

// Plays a recorded session on the pty master fd until the program differs from it or a
// signal comes. The replies wait in `out` until the line takes them: a dump sent at
// once is larger than a pseudo-terminal holds.
static int run_replay(int fd, int sfd, metersim::Replay &r, FILE *logf)
{
    std::string out;
    int host = -2;
    for (;;) {
        uint64_t now = mono_us();
        struct termios t;
        int b = -1;
        if (tcgetattr(fd, &t) == 0) b = speed_baud(cfgetospeed(&t));
        if (b != host) {
            r.host_speed(b, now);
            host = b;
        }
        out += r.transmit(now);
        if (!out.empty()) {
            ssize_t w = write(fd, out.data(), out.size());
            if (w > 0) out.erase(0, (size_t)w);
            else if (w < 0 && errno != EAGAIN && errno != EIO) {
                fprintf(stderr, "metersim: write: %s\n", strerror(errno));
                out.clear();
            }
        }
        for (const std::string &c : r.take_commands()) log_command(logf, c);
        if (r.state() == metersim::Replay::DIVERGED) {
            fprintf(logf, "metersim: %s\n", r.divergence().c_str());
            fflush(logf);
            if (logf != stderr) fprintf(stderr, "metersim: %s\n", r.divergence().c_str());
            return REPLAY_DIFFERS;
        }

        uint64_t next = r.next_time(now);
        int timeout = -1;
        if (next != UINT64_MAX) {
            uint64_t now2 = mono_us();
            timeout = next <= now2 ? 0 : (int)((next - now2 + 999) / 1000);
        }
        // The line is looked at again for its speed at least every 20 ms: a program that
        // only changes the speed and listens sends nothing that would wake us.
        if (timeout < 0 || timeout > 20) timeout = 20;
        struct pollfd pf[2] = {{fd, (short)(POLLIN | (out.empty() ? 0 : POLLOUT)), 0},
                               {sfd, POLLIN, 0}};
        int n = poll(pf, 2, timeout);
        if (n < 0 && errno != EINTR) {
            fprintf(stderr, "metersim: poll: %s\n", strerror(errno));
            break;
        }
        if (n > 0 && (pf[1].revents & POLLIN)) break;
        if (n > 0 && (pf[0].revents & POLLIN)) {
            unsigned char buf[512];
            ssize_t got = read(fd, buf, sizeof buf);
            uint64_t at = mono_us();
            if (tcgetattr(fd, &t) == 0 && (b = speed_baud(cfgetospeed(&t))) != host) {
                r.host_speed(b, at);
                host = b;
            }
            for (ssize_t i = 0; i < got; i++) r.receive(buf[i], at);
        }
    }
    r.transmit(mono_us() + 1000000);       // a command cut short counts as it stands
    for (const std::string &c : r.take_commands()) log_command(logf, c);
    if (r.state() == metersim::Replay::DIVERGED) {
        fprintf(logf, "metersim: %s\n", r.divergence().c_str());
        fflush(logf);
        return REPLAY_DIFFERS;
    }
    if (!r.triggers_done()) {
        fprintf(logf, "metersim: replay: stopped before the end of the recording\n");
        fflush(logf);
        return REPLAY_UNFINISHED;
    }
    return REPLAY_MET;
}

// ---- a line that goes away and comes back (--link, SIGUSR1, SIGUSR2) ----
//
// A USB adapter pulled out takes its device with it: the program's open descriptor hangs
// up and the path is gone; plugged back in, a new device appears at the same path. Here
// the pty master is closed (the program's slave reads EIO and polls POLLHUP) and the
// link removed; plugging in opens a new pty and points the link at it.

// A new pty: its master (non-blocking) in fd, our own slave in keep_slave (so that the
// master never sees a hang-up when the program closes the port), its path in pts.
static bool open_pty(int &fd, int &keep_slave, std::string &pts)
{
    fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0 || !ptsname(fd)) {
        fprintf(stderr, "metersim: no pseudo-terminal: %s\n", strerror(errno));
        return false;
    }
    pts = ptsname(fd);
    // Raw mode at a speed no meter uses: no echo of what we send, and nothing is heard
    // until the program sets the line up.
    keep_slave = open(pts.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keep_slave < 0 || make_raw(keep_slave, B38400) != 0) {
        fprintf(stderr, "metersim: %s: %s\n", pts.c_str(), strerror(errno));
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return true;
}

// Points the symbolic link at the pty (replacing whatever link stood there).
static bool point_link(const char *link, const std::string &pts)
{
    std::string tmp = std::string(link) + ".new";
    unlink(tmp.c_str());
    if (symlink(pts.c_str(), tmp.c_str()) != 0 || rename(tmp.c_str(), link) != 0) {
        fprintf(stderr, "metersim: %s: %s\n", link, strerror(errno));
        unlink(tmp.c_str());
        return false;
    }
    return true;
}

static void unplug(int &fd, int &keep_slave, const char *link)
{
    if (fd < 0) return;
    if (link) unlink(link);
    close(keep_slave);
    close(fd);
    fd = keep_slave = -1;
}

static void plug_in(int &fd, int &keep_slave, const char *link)
{
    if (fd >= 0) return;
    std::string pts;
    if (!open_pty(fd, keep_slave, pts)) {
        if (fd >= 0) close(fd);
        fd = keep_slave = -1;
        return;
    }
    if (link) point_link(link, pts);
}

int main(int argc, char **argv)
{
    const char *scen = nullptr, *device = nullptr, *logpath = nullptr, *writepath = nullptr;
    const char *replay = nullptr, *link = nullptr;
    bool fast = false;
    int readings = -1;
    int clock_reply = -1;                // --clock-reply: 12 or 24; -1 as the scenario says
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool has = i + 1 < argc;
        if (a == "-h" || a == "--help") { usage(stdout); return 0; }
        else if (a == "-V" || a == "--version") { puts("metersim " GLYMARK_VERSION); return 0; }
        else if (a == "-s" && has) scen = argv[++i];
        else if (a == "-d" && has) device = argv[++i];
        else if (a == "-l" && has) logpath = argv[++i];
        else if (a == "-w" && has) writepath = argv[++i];
        else if (a == "--replay" && has) replay = argv[++i];
        else if (a == "--fast") fast = true;
        else if (a == "--link" && has) link = argv[++i];
        else if (a == "--readings" && has) {
            char *end;
            long n = strtol(argv[++i], &end, 10);
            if (*end || n < 0 || n > metersim::MAX_READINGS) {
                fprintf(stderr, "metersim: --readings wants 0 to %d\n", metersim::MAX_READINGS);
                return 2;
            }
            readings = (int)n;
        } else if (a == "--clock-reply" && has) {
            std::string v = argv[++i];
            if (v != "12" && v != "24") {
                fprintf(stderr, "metersim: --clock-reply wants 12 or 24\n");
                return 2;
            }
            clock_reply = v == "12" ? 12 : 24;
        } else {
            usage(stderr);
            return 2;
        }
    }

    // A replay follows the program's speed, which only a pseudo-terminal shows.
    if (replay && (device || scen || writepath || readings >= 0 || clock_reply >= 0)) {
        fprintf(stderr, "metersim: --replay takes only --fast and -l\n");
        return 2;
    }
    if (link && (device || replay)) {
        fprintf(stderr, "metersim: --link goes with a pseudo-terminal, not -d or --replay\n");
        return 2;
    }
    if (fast && !replay) {
        usage(stderr);
        return 2;
    }
    std::unique_ptr<metersim::TraceSource> trace;
    std::string err;
    if (replay && !(trace = metersim::open_trace(replay, err))) {
        fprintf(stderr, "metersim: %s\n", err.c_str());
        return 1;
    }

    metersim::Scenario s = metersim::default_scenario();
    if (scen && !metersim::load_scenario(scen, s, err)) {
        fprintf(stderr, "metersim: %s\n", err.c_str());
        return 1;
    }
    if (readings >= 0) metersim::make_readings(s, readings);
    if (clock_reply >= 0) s.clock_reply = clock_reply;
    if (writepath) {
        if (!metersim::save_scenario(writepath, s, err)) {
            fprintf(stderr, "metersim: %s\n", err.c_str());
            return 1;
        }
        return 0;
    }

    FILE *logf = stderr;
    if (logpath && !(logf = fopen(logpath, "a"))) {
        fprintf(stderr, "metersim: %s: %s\n", logpath, strerror(errno));
        return 1;
    }
    // Buffered a line at a time (standard error is not buffered at all, which would
    // send a line byte by byte); log_command flushes each line.
    static char logbuf[BUFSIZ];
    setvbuf(logf, logbuf, _IOLBF, sizeof logbuf);

    // The line: a pty master (the program opens the slave), or a real device.
    int fd, keep_slave = -1;
    std::string path;
    if (device) {
        fd = open(device, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 || make_raw(fd, baud_speed(s.baud)) != 0) {
            fprintf(stderr, "metersim: %s: %s\n", device, strerror(errno));
            return 1;
        }
        path = device;
    } else {
        if (!open_pty(fd, keep_slave, path)) return 1;
        if (link) {
            if (!point_link(link, path)) return 1;
            path = link;
        }
    }

    // Taken through a signalfd. A shell starts a background job with SIGINT ignored,
    // and an ignored signal never reaches the signalfd: back to the default first.
    sigset_t sigs;
    sigemptyset(&sigs);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        signal(sig, SIG_DFL);
        sigaddset(&sigs, sig);
    }
    if (!replay) {
        sigaddset(&sigs, SIGUSR1);
        sigaddset(&sigs, SIGUSR2);
    }
    sigprocmask(SIG_BLOCK, &sigs, nullptr);
    int sfd = signalfd(-1, &sigs, SFD_CLOEXEC);
    signal(SIGPIPE, SIG_IGN);

    printf("%s\n", path.c_str());
    fflush(stdout);

    if (replay) {
        metersim::Replay r(std::move(trace), fast, mono_us());
        int st = run_replay(fd, sfd, r, logf);
        close(keep_slave);
        close(fd);
        if (logf != stderr) fclose(logf);
        return st;
    }

    metersim::Meter m(s, mono_us());
    size_t logged = 0;
    int host = -2, dev_speed = s.baud;
    for (;;) {
        uint64_t now = mono_us();
        // The host's speed: on Linux tcgetattr on a pty master reports the slave's
        // settings, which the program set. On a real device the line itself carries
        // the speed, so the meter's end is simply kept at the meter's own.
        int b = -1;
        if (device) {
            int ms = m.line_speed(now);
            if (ms != dev_speed) {
                tcdrain(fd);
                make_raw(fd, baud_speed(ms));
                dev_speed = ms;
            }
            b = ms;
        } else {
            struct termios t;
            if (tcgetattr(fd, &t) == 0) b = speed_baud(cfgetospeed(&t));
        }
        if (b != host) {
            m.host_speed(b, now);
            host = b;
        }

        unsigned char buf[512];
        int n = m.transmit(now, buf, (int)sizeof buf);
        // Bytes the host is not reading are lost when the line is full, as on a wire.
        if (n > 0 && fd >= 0 && write(fd, buf, (size_t)n) < 0 && errno != EAGAIN && errno != EIO) {
            fprintf(stderr, "metersim: write: %s\n", strerror(errno));
        }

        uint64_t next = m.next_time(now);
        int timeout = -1;
        if (next != UINT64_MAX) {
            uint64_t now2 = mono_us();
            timeout = next <= now2 ? 0 : (int)((next - now2 + 999) / 1000);
        }
        struct pollfd pf[2] = {{fd, POLLIN, 0}, {sfd, POLLIN, 0}};
        int r = poll(pf, 2, timeout);
        if (r < 0 && errno != EINTR) {
            fprintf(stderr, "metersim: poll: %s\n", strerror(errno));
            break;
        }
        if (r > 0 && (pf[1].revents & POLLIN)) {
            struct signalfd_siginfo si;
            if (read(sfd, &si, sizeof si) != (ssize_t)sizeof si) break;
            if (si.ssi_signo == SIGUSR1 && !device) unplug(fd, keep_slave, link);
            else if (si.ssi_signo == SIGUSR2 && !device) plug_in(fd, keep_slave, link);
            else if (si.ssi_signo != SIGUSR1 && si.ssi_signo != SIGUSR2) break;
            continue;
        }
        if (r > 0 && (pf[0].revents & POLLIN)) {
            ssize_t got = read(fd, buf, sizeof buf);
            uint64_t at = mono_us();
            if (!device) {
                // Read the speed again: the program sets it right before it sends.
                struct termios t;
                if (tcgetattr(fd, &t) == 0 && (b = speed_baud(cfgetospeed(&t))) != host) {
                    m.host_speed(b, at);
                    host = b;
                }
            }
            for (ssize_t i = 0; i < got; i++) m.receive(buf[i], at);
            while (logged < m.log().size()) log_command(logf, m.log()[logged++]);
        } else if (r > 0 && (pf[0].revents & (POLLHUP | POLLERR))) {
            // Only a real device gets here (our slave keeps the pty up): wait a little
            // rather than spin on a line that is gone.
            usleep(100000);
        }
    }
    if (keep_slave >= 0) close(keep_slave);
    if (fd >= 0) close(fd);
    if (link) unlink(link);
    if (logf != stderr) fclose(logf);
    return 0;
}
