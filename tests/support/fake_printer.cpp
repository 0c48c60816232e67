// The fake printer: bytes recorded, status scripted.
#include "fake_printer.h"

#include <cstdio>

#include "platform/clock/clock.h"
#include "platform/printer/printer.h"

namespace {

std::string bytes;
std::function<unsigned char(int, uint32_t)> script;
std::function<void(size_t)> on_put;
std::function<int(int, int64_t)> pending_script;
std::string why_text;
std::function<int(int, uint32_t)> printing_script;
int inits, finishes, reads, pendings, printings, cancels;
// Overwritten at each finish. With 10 bytes put, a finish, then 5 more bytes, it stays 10 until
// the next finish makes it 15.
size_t at_finish;
uint32_t init_tick;

unsigned char fake_status(void)
{
    // The script gets the count before it is raised, so the first read after a start is number 0.
    unsigned char st = script ? script(reads, ticks_since(init_tick)) : (unsigned char)PRN_READY;
    reads++;
    return st;
}

unsigned char fake_init(void)
{
    inits++;
    // Only the tick origin restarts here; recorded bytes and call counts run on, so a second job's
    // bytes follow the first's.
    init_tick = bios_ticks();
    return PRN_READY;
}

unsigned char fake_put(int ch)
{
    // Appended before the hook runs, so the hook sees 1 for the first byte and can change the
    // status script for the reads that follow.
    bytes += (char)ch;
    if (on_put)
        on_put(bytes.size());
    return PRN_READY;
}

void fake_finish(void)
{
    finishes++;
    at_finish = bytes.size();
}

int fake_pending(int64_t wait_us)
{
    int left = pending_script ? pending_script(pendings, wait_us) : 0;
    pendings++;
    return left;
}

void fake_why(char *out, int cap)
{
    snprintf(out, (size_t)cap, "%s", why_text.c_str());
}

int fake_printing(char *what, int cap)
{
    int where = printing_script ? printing_script(printings, ticks_since(init_tick))
                                : PRN_JOB_DONE;
    printings++;
    // A scripted value other than done or queued gives the printing text; done gives an empty
    // string.
    snprintf(what, (size_t)cap, "%s",
             where == PRN_JOB_DONE ? "" : where == PRN_JOB_QUEUED ? "fake - queued" : "fake - printing");
    return where;
}

void fake_cancel(void) { cancels++; }

// Filled by position, so the order must match the fields of PrinterOps.
const PrinterOps fake_ops = { fake_init, fake_put, fake_status, fake_finish, fake_pending,
                              fake_why, fake_printing, fake_cancel };

} // namespace

void fake_printer_start(void)
{
    // The state is file-wide and outlives a test, so scripts and counts left by an earlier one
    // must go before the printer is installed.
    bytes.clear();
    script = nullptr;
    on_put = nullptr;
    pending_script = nullptr;
    why_text.clear();
    printing_script = nullptr;
    inits = finishes = reads = pendings = printings = cancels = 0;
    at_finish = 0;
    init_tick = bios_ticks();
    printer_use(&fake_ops);
}

// Records stay readable after this, until the next start clears them.
void fake_printer_stop(void) { printer_use(nullptr); }

// Setting a script midway does not restart the numbering: after three reads, the new one is first
// called with 3.
void fp_status(std::function<unsigned char(int, uint32_t)> fn) { script = std::move(fn); }
void fp_on_put(std::function<void(size_t)> fn) { on_put = std::move(fn); }
void fp_pending(std::function<int(int, int64_t)> fn) { pending_script = std::move(fn); }
void fp_why(const std::string &text) { why_text = text; }
int fp_pendings(void) { return pendings; }
void fp_printing(std::function<int(int, uint32_t)> fn) { printing_script = std::move(fn); }
int fp_printings(void) { return printings; }
int fp_cancels(void) { return cancels; }
std::string fp_bytes(void) { return bytes; }
int fp_inits(void) { return inits; }
int fp_finishes(void) { return finishes; }
int fp_reads(void) { return reads; }
size_t fp_bytes_at_finish(void) { return at_finish; }
