// fuzz_proc_data.cpp - libFuzzer target: any dump, line count and clock reply through
// proc_data, and any line through val_cksum, on the program's own library (its error box
// on the console of console.h). Besides memory errors (the sanitizers) it traps when the
// result breaks the table's rules or a window is left open.
//
// Input: byte 0 rec_trap, bytes 1-80 msg_buff, the rest dump_buff (zero-terminated
// when shorter than the buffer; a full buffer is left without a terminator).
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "link/port.h"
#include "platform/kit/kit.h"
#include "readings/dump.h"
#include "readings/dump_input.h"
#include "readings/table.h"

// A broken rule names its line on stderr, then traps (libFuzzer keeps the input).
static void fail(int line)
{
    fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    __builtin_trap();
}
#define check(ok) ((ok) ? (void)0 : fail(__LINE__))

static bool is_blank_or(const char *p, const char *word)
{
    return memcmp(p, "   ", 3) == 0 || memcmp(p, word, 3) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    fuzz_console_start();
    fuzz_answers(FUZZ_ENTER, FUZZ_ENTER);
    memcpy(pat_name, "FUZZ PATIENT             ", sizeof pat_name);
    rec_trap = data[0];
    data++, size--;
    size_t m = size < sizeof msg_buff ? size : sizeof msg_buff;
    memset(msg_buff, ' ', sizeof msg_buff);
    memcpy(msg_buff, data, m);
    data += m, size -= m;
    size_t n = size < sizeof dump_buff ? size : sizeof dump_buff;
    memcpy(dump_buff, data, n);
    if (n < sizeof dump_buff)
        dump_buff[n] = 0;

    // val_cksum on the start of the dump as a string of its own.
    char line[200];
    size_t ln = n < sizeof line - 1 ? n : sizeof line - 1;
    memcpy(line, dump_buff, ln);
    line[ln] = 0;
    int ck = val_cksum(line);
    check(ck == 0 || ck == 1);

    static char old_header[347], old_table[18252];
    memcpy(old_header, header, sizeof header);
    memcpy(old_table, disp_buff, sizeof disp_buff);
    uint16_t old_recs = num_recs;
    int waits = fuzz_waits();

    buff_status = BUFF_DOWNLOADED;
    proc_data();
    check(_wrec == nullptr);

    if (fuzz_waits() != waits) {                  // header refused (its box): nothing changed
        check(buff_status == BUFF_EMPTY);
        check(memcmp(old_header, header, sizeof header) == 0);
        check(memcmp(old_table, disp_buff, sizeof disp_buff) == 0);
        check(num_recs == old_recs);
        return 0;
    }
    check(strlen(header) == HDR_TEXT && header[346] == 0);
    check(memcmp(header + 70, "\r\n", 2) == 0 && memcmp(header + 142, "\r\n", 2) == 0);
    check(memcmp(header + 203, "\r\n\r\n", 4) == 0 && memcmp(header + 343, "\r\n", 2) == 0);
    if (buff_status == BUFF_EMPTY) {
        check(num_recs == 0 && disp_buff[0] == 0);
        return 0;
    }
    check(buff_status == BUFF_DOWNLOADED);
    check(num_recs <= MAX_RECS);
    check(num_recs <= (uint16_t)(rec_trap - 1));
    for (int i = 0; i < num_recs; i++) {
        const char *r = disp_buff + i * REC_LEN;
        check(memchr(r, 0, REC_LEN) == nullptr);
        check(r[71] == '\r' && r[72] == '\n');
        check(is_blank_or(r + 42, "CHK") || is_blank_or(r + 42, "CON"));
        check(is_blank_or(r + 46, "INV"));
    }
    check(disp_buff[num_recs * REC_LEN] == 0);
    return 0;
}
