// The fake printer: bytes recorded, status scripted.
#include "fake_printer.h"

#include "platform/clock/clock.h"
#include "platform/printer/printer.h"

namespace {

std::string bytes;
std::function<unsigned char(int, uint32_t)> script;
std::function<void(size_t)> on_put;
int inits, finishes, reads;
size_t at_finish;
uint32_t init_tick;

unsigned char fake_status(void)
{
    unsigned char st = script ? script(reads, ticks_since(init_tick)) : (unsigned char)PRN_READY;
    reads++;
    return st;
}

unsigned char fake_init(void)
{
    inits++;
    init_tick = bios_ticks();
    return PRN_READY;
}

unsigned char fake_put(int ch)
{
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

const PrinterOps fake_ops = { fake_init, fake_put, fake_status, fake_finish };

} // namespace

void fake_printer_start(void)
{
    bytes.clear();
    script = nullptr;
    on_put = nullptr;
    inits = finishes = reads = 0;
    at_finish = 0;
    init_tick = bios_ticks();
    printer_use(&fake_ops);
}

void fake_printer_stop(void) { printer_use(nullptr); }

void fp_status(std::function<unsigned char(int, uint32_t)> fn) { script = std::move(fn); }
void fp_on_put(std::function<void(size_t)> fn) { on_put = std::move(fn); }
std::string fp_bytes(void) { return bytes; }
int fp_inits(void) { return inits; }
int fp_finishes(void) { return finishes; }
int fp_reads(void) { return reads; }
size_t fp_bytes_at_finish(void) { return at_finish; }
