// The printer in use: chosen once from GLYMARK_PRINTER, or none.
#include "platform/printer/printer_int.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

char prn_queue[PRN_QUEUE_MAX];
char prn_path[PRN_PATH_MAX];
unsigned long prn_lookups;

// No printer: nothing is sent, and every status read is a time-out, so a printout
// waits and then offers the retry box as it does for a printer that is switched off.
static unsigned char none_status(void) { return PRN_TIMEOUT; }
static unsigned char none_put(int) { return PRN_TIMEOUT; }
static void none_finish(void) {}
static int none_pending(int64_t) { return 0; }
// A setting that names no printer CUPS or a device could be (printer_choose) says so.
static bool refused_setting;
static void none_why(char *out, int cap)
{
    prn_why_text(out, cap, nullptr, refused_setting ? "bad GLYMARK_PRINTER" : "no printer found");
}
const PrinterOps printer_none = { none_status, none_put, none_status, none_finish,
                                  none_pending, none_why, nullptr, nullptr };

const char *prn_bits_reason(unsigned char bits)
{
    if (bits & PRN_NOPAPER)
        return "out of paper";
    if (bits & PRN_IOERR)
        return "printer error";
    if (bits & PRN_TIMEOUT)
        return "not responding";
    return "";
}

const PrinterOps *printer = &printer_none;

void printer_use(const PrinterOps *ops) { printer = ops ? ops : &printer_none; }

// With nothing set the printer is looked for at every printout: the CUPS default
// destination first, then a printer device, else none.
static const PrinterOps *found = &printer_none;

static unsigned char auto_init(void)
{
    prn_queue[0] = 0;
    if (cups_has_default())
        found = &printer_cups;
    else if (find_printer_device())
        found = &printer_device;
    else
        found = &printer_none;
    return found->init();
}
static unsigned char auto_put(int ch) { return found->put(ch); }
static unsigned char auto_status(void) { return found->status(); }
static void auto_finish(void) { found->finish(); }
static int auto_pending(int64_t wait_us) { return found->pending(wait_us); }
static void auto_why(char *out, int cap) { found->why(out, cap); }
static int auto_printing(char *what, int cap)
{
    if (found->printing)
        return found->printing(what, cap);
    if (cap > 0)
        what[0] = 0;
    return PRN_JOB_DONE;
}
static void auto_cancel(void)
{
    if (found->cancel)
        found->cancel();
}
const PrinterOps printer_auto = { auto_init, auto_put, auto_status, auto_finish,
                                  auto_pending, auto_why, auto_printing, auto_cancel };

// What CUPS accepts as a queue name; anything else could change the request's URI.
static bool queue_name_ok(const char *s)
{
    size_t n = strlen(s);
    if (n >= sizeof prn_queue)
        return false;
    for (const unsigned char *p = (const unsigned char *)s; *p; p++)
        if (*p <= ' ' || *p == 0x7F || strchr("/\\#?'\"", *p))
            return false;
    return true;
}

void printer_choose(const char *setting)
{
    prn_queue[0] = 0;
    prn_path[0] = 0;
    refused_setting = setting != nullptr;
    if (!setting) {
        printer_use(&printer_auto);
    } else if (strncmp(setting, "file:", 5) == 0) {
        const char *path = setting + 5;
        bool fits = path[0] && strlen(path) < sizeof prn_path;
        if (fits)
            strcpy(prn_path, path);
        printer_use(fits ? &printer_file : &printer_none);
        refused_setting = !fits;
    } else if (setting[0] == '/') {
        bool fits = strlen(setting) < sizeof prn_path;
        if (fits)
            strcpy(prn_path, setting);
        printer_use(fits ? &printer_device : &printer_none);
        refused_setting = !fits;
    } else if (queue_name_ok(setting)) {
        strcpy(prn_queue, setting);      // "" stands for the default destination
        printer_use(&printer_cups);
        refused_setting = false;
    } else {
        printer_use(&printer_none);
    }
}

void printer_start(void)
{
    // A printer that goes away while we write to it (the reader of a FIFO, the CUPS
    // server) is an I/O error for the printout, not the end of the program.
    signal(SIGPIPE, SIG_IGN);
    printer_choose(getenv("GLYMARK_PRINTER"));
}

// The setting to name a printer in. A setting that names none is told so on row 2
// already ("bad GLYMARK_PRINTER").
const char *printer_setting_hint(void)
{
    static const char hint[] = "Name one in GLYMARK_PRINTER";
    bool missing = printer == &printer_none ? !refused_setting
                 : printer == &printer_auto ? found == &printer_none
                 : printer == &printer_cups && cups_without_queue();
    return missing ? hint : "";
}
