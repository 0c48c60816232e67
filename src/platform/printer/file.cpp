// file:PATH - the printout is appended to a file, byte for byte.
#include "platform/printer/printer_int.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

static PrnOut out = { -1, 0, false, false, 0, {} };
static int open_errno;

// Without waiting: a FIFO that nobody reads is an error rather than a hang.
static void open_file(void)
{
    out.fd = open(prn_path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK,
                  0666);
    open_errno = out.fd < 0 ? errno : 0;
}

// A file that cannot be opened (no such directory, no permission) or written (disk
// full) is an I/O error; opening is tried again at every read, so a retry can succeed.
// What was put goes out in blocks (printer_int.h): the first character at once, so a
// failed write is seen before the next one, as a printer's fault would be, not only
// when the printout ends. A reader that takes nothing (a FIFO's) makes it busy once
// the buffer is full: a time-out, which the wait for the printer reports; no character
// is dropped.
static unsigned char file_status(void)
{
    if (out.fd < 0)
        open_file();
    if (out.fd < 0)
        return PRN_IOERR;
    out_push(&out);
    if (out.failed)
        return PRN_IOERR;
    if (out.len >= PRN_OUT_CAP)
        return (unsigned char)((PRN_READY | PRN_TIMEOUT) & ~PRN_NOTBUSY);
    return PRN_READY;
}

static const char *file_reason(void)
{
    if (out.fd < 0)
        return open_errno == ENXIO ? "nobody reads it" : "cannot be opened";
    if (out.failed)
        return "write failed";
    return out.len >= PRN_OUT_CAP ? "not taking data" : "";
}

static unsigned char file_init(void)
{
    out_close(&out);
    out.failed = false;
    out.behind = true;                   // the first character goes at once
    open_file();
    return file_status();
}

static unsigned char file_put(int ch)
{
    out_put(&out, (unsigned char)ch);
    return file_status();
}

static void file_finish(void)
{
    out_close(&out);
}

static int file_pending(int64_t wait_us) { return out_send(&out, wait_us); }

static void file_why(char *text, int cap) { prn_why_text(text, cap, prn_path, file_reason()); }

const PrinterOps printer_file = { file_init, file_put, file_status, file_finish,
                                  file_pending, file_why, nullptr, nullptr };
