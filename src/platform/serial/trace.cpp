// Recording of the serial line: every byte sent and received, the port's opening,
// closing and speed changes, one event a line:
//
//     <monotonic microseconds> <event> [<bytes>]
//     8120331 open /dev/ttyUSB0
//     8120410 speed 9600
//     8135002 > D
//     8139911 < F "SUN"," 5/19/96","09:15:04 AM"063B\r
//     8140000 close
//
// Events: "open PATH", "open-error PATH: reason", "speed BAUD", "> B" (one byte sent,
// one event each, so the last line of a killed program is its last byte), "put-timeout
// B" (a byte the line did not take), "< BYTES" (what one read gave), "close". Bytes are
// written as they are when printable ASCII; '\\', carriage return and line feed as \\,
// \r, \n; others as \xHH; a byte received with a framing, parity or overrun error as
// \~HH. Lines starting with '#' are comments (each start of the program writes one).
//
// Each event is one write() of one line on a descriptor opened O_APPEND: nothing waits
// in a buffer, so a crash loses nothing, and two programs tracing into one file never
// split each other's lines. The cost is a system call per event, a few microseconds
// against the millisecond a byte takes at 9600 baud. A write that fails (a full disk)
// ends the tracing but not the program's work; when the program ends it says on
// standard error that the trace stopped, where and why.
#include "platform/serial/trace.h"
#include "platform/clock/clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static int trace_fd = -1;
static const SerialOps *inner_ops = &serial_termios;
static bool port_open;                  // a close is recorded only after an open
static char trace_path[4096];           // the file traced into, for the notes
static int stop_error;                  // errno of the write that ended the trace, or 0
static unsigned loose_mode;             // an existing file's mode when others may read it

bool trace_active(void) { return trace_fd >= 0; }
void trace_inner(const SerialOps *inner) { inner_ops = inner ? inner : &serial_termios; }

// An event line: time, word, then the bytes escaped. The longest read is 512 bytes
// (4 characters each at worst), so one fixed line holds any event.
static char line[64 + 4 * 600];

static int put_bytes(char *out, const unsigned char *b, const unsigned char *err, int n)
{
    int k = 0;
    for (int i = 0; i < n; i++) {
        unsigned char c = b[i];
        if (err && err[i]) k += snprintf(out + k, 5, "\\~%02X", c);
        else if (c == '\\') { out[k++] = '\\'; out[k++] = '\\'; }
        else if (c == '\r') { out[k++] = '\\'; out[k++] = 'r'; }
        else if (c == '\n') { out[k++] = '\\'; out[k++] = 'n'; }
        else if (c >= 0x20 && c < 0x7F) out[k++] = (char)c;
        else k += snprintf(out + k, 5, "\\x%02X", c);
    }
    return k;
}

static void event_line(const char *word, const unsigned char *b, const unsigned char *err,
                       int n)
{
    int k = snprintf(line, 64, "%llu %s", (unsigned long long)mono_us(), word);
    if (n > 0) {
        line[k++] = ' ';
        k += put_bytes(line + k, b, err, n);
    }
    line[k++] = '\n';
    // A full disk or a closed pipe ends the tracing, never the program's work; the
    // reason is kept for the note at the end.
    for (int done = 0; done < k;) {
        ssize_t w = write(trace_fd, line + done, (size_t)(k - done));
        if (w > 0) { done += (int)w; continue; }
        if (w < 0 && errno == EINTR) continue;
        stop_error = w < 0 ? errno : EIO;
        close(trace_fd);
        trace_fd = -1;
        return;
    }
}

void trace_tell_stopped(FILE *f)
{
    if (!stop_error) return;
    fprintf(f, "glymark: the trace GLYMARK_TRACE=%s stopped: %s; what followed was not "
            "recorded\n", trace_path, strerror(stop_error));
}

static void tell_stopped_at_exit(void) { trace_tell_stopped(stderr); }

// A longer read than one line holds goes out as several events.
static void event(const char *word, const unsigned char *b, const unsigned char *err, int n)
{
    if (trace_fd < 0) return;
    do {
        int part = n > 600 ? 600 : n;
        event_line(word, b, err, part);
        b += part;
        if (err) err += part;
        n -= part;
    } while (n > 0 && trace_fd >= 0);
}

static void event_text(const char *word, const char *text)
{
    event(word, (const unsigned char *)text, nullptr, (int)strlen(text));
}

static int tr_ports(void) { return inner_ops->ports(); }
static const char *tr_path(int port) { return inner_ops->path(port); }

static int tr_open(int port)
{
    int r = inner_ops->open(port);
    const char *p = inner_ops->path(port);
    if (r == 0) {
        event_text("open", p);
        port_open = true;
    } else {
        char why[320];
        snprintf(why, sizeof why, "%s: %s", p, strerror(r));
        event_text("open-error", why);
    }
    return r;
}

static int tr_speed(int baud_index)
{
    int r = inner_ops->speed(baud_index);
    if (r == 0) {
        char b[16];
        snprintf(b, sizeof b, "%d", speed_bauds[baud_index]);
        event_text("speed", b);
    }
    return r;
}

static int tr_put(unsigned char c, int64_t timeout_us)
{
    int r = inner_ops->put(c, timeout_us);
    event(r ? ">" : "put-timeout", &c, nullptr, 1);
    return r;
}

static int tr_wait(int64_t timeout_us) { return inner_ops->wait(timeout_us); }

static int tr_get(unsigned char *buf, unsigned char *err, int cap)
{
    int n = inner_ops->get(buf, err, cap);
    if (n > 0) event("<", buf, err, n);
    return n;
}

static void tr_close(void)
{
    inner_ops->close();
    if (port_open) event("close", nullptr, nullptr, 0);
    port_open = false;
}

const SerialOps serial_traced = {
    tr_ports, tr_path, tr_open, tr_speed, tr_put, tr_wait, tr_get, tr_close,
};

int serial_trace_to(const char *path)
{
    if (trace_fd >= 0) close(trace_fd);
    trace_fd = -1;
    port_open = false;
    loose_mode = 0;
    if (!path || !*path) {
        serial_use(inner_ops);
        return 0;
    }
    // The user's path is opened as given, but never through a final symbolic link: the
    // trace holds the readings, and a link planted where the file is expected would
    // send them into someone else's file. O_NONBLOCK: a FIFO nobody reads is refused
    // (ENXIO) rather than hanging the start.
    int f = open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                 0600);
    if (f < 0) return errno;
    fcntl(f, F_SETFL, fcntl(f, F_GETFL) & ~O_NONBLOCK);
    trace_fd = f;
    snprintf(trace_path, sizeof trace_path, "%s", path);
    stop_error = 0;
    // A file made here is 0600; one that was there already keeps its mode.
    struct stat st;
    if (fstat(f, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077))
        loose_mode = st.st_mode & 07777;
    char head[128];
    time_t now = time(nullptr);
    struct tm tm;
    gmtime_r(&now, &tm);
    int k = snprintf(head, sizeof head, "# glymark serial trace, pid %d, %04d-%02d-%02d "
                     "%02d:%02d:%02d UTC\n", (int)getpid(), tm.tm_year + 1900,
                     tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    if (write(trace_fd, head, (size_t)k) != k) {
        int e = errno ? errno : EIO;
        close(trace_fd);
        trace_fd = -1;
        return e;
    }
    serial_use(inner_ops);
    return 0;
}

void serial_trace_start(void)
{
    const char *path = getenv("GLYMARK_TRACE");
    if (!path || !*path) return;
    int e = serial_trace_to(path);
    // A trace that cannot be written costs the user the recording, not the program:
    // say so where it can be read (before the screen is taken) and go on untraced.
    if (e == ELOOP)
        fprintf(stderr, "glymark: GLYMARK_TRACE=%s is a symbolic link; not followed, "
                "no trace is written\n", path);
    else if (e != 0)
        fprintf(stderr, "glymark: GLYMARK_TRACE=%s: %s; no trace is written\n", path,
                strerror(e));
    if (e != 0) return;
    if (loose_mode)
        fprintf(stderr, "glymark: GLYMARK_TRACE=%s has mode %04o: others may read the "
                "readings it records (chmod 600 to keep them yours)\n", path, loose_mode);
    // Registered before the terminal is taken, so it runs after the terminal is put back.
    static bool registered = false;
    if (!registered) atexit(tell_stopped_at_exit);
    registered = true;
}
