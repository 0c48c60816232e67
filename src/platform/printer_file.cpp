// file:PATH - the printout is appended to a file, byte for byte.
#include "platform/printer_int.h"

#include <fcntl.h>
#include <unistd.h>

static PrnOut out = { -1, 0, false, {} };

// Without waiting: a FIFO that nobody reads is an error rather than a hang.
static void open_file(void)
{
    out.fd = open(prn_path, O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK,
                  0666);
}

// A file that cannot be opened (no such directory, no permission) or written (disk
// full) is an I/O error; opening is tried again at every read, so a retry can succeed.
static unsigned char file_status(void)
{
    if (out.fd < 0)
        open_file();
    return out.fd < 0 || out.failed ? PRN_IOERR : PRN_READY;
}

static unsigned char file_init(void)
{
    out_close(&out);
    out.failed = false;
    open_file();
    return file_status();
}

static unsigned char file_put(int ch)
{
    out_put(&out, (unsigned char)ch);
    return out.fd < 0 || out.failed ? PRN_IOERR : PRN_READY;
}

static void file_finish(void)
{
    out_close(&out);
}

const PrinterOps printer_file = { file_init, file_put, file_status, file_finish };
