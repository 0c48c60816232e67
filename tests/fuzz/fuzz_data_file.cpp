// fuzz_data_file.cpp - libFuzzer target: any data file read as the main menu reads it,
// then appended to by a download, as the data menu's Append does. Besides memory errors
// (the sanitizers) it traps when a result breaks the file or table rules: the header
// checks, the record count (from what was read, or from the length for an append), the
// table's text ending at its zero byte with control bytes blanked, the merge, the file
// closed, no window left open.
//
// Input: byte 0 the number of downloaded readings (at most 250), byte 1 the answers
// (bit 0: Escape on every box, bit 1: Escape on the file list), the rest the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "console.h"
#include "files/datafile.h"
#include "platform/kit/kit.h"
#include "readings/table.h"

// A broken rule names its line on stderr, then traps (libFuzzer keeps the input).
static void fail(int line)
{
    fprintf(stderr, "%s:%d: check failed\n", __FILE__, line);
    __builtin_trap();
}
#define check(ok) ((ok) ? (void)0 : fail(__LINE__))

// The fuzz runs in a directory of its own, which holds only the file under test; it is
// removed when the run ends.
static char workdir[] = "/tmp/glymark-fuzz-XXXXXX";
static void remove_workdir(void)
{
    unlink("F.DAT");
    rmdir(workdir);
}
static void enter_workdir(void)
{
    static bool done;
    if (done)
        return;
    check(mkdtemp(workdir) != nullptr);
    check(chdir(workdir) == 0);
    atexit(remove_workdir);
    done = true;
}

static const char fallback_header[] =
    "  DATE: 05/19/93   TIME: 08:31:00 AM   NAME: JANE DOE                 \r\n"
    "  UNITS: MG/DL     CHK MIN:   75    CHK MAX:  160    SER NO: 123456789\r\n"
    "           MIN VAL:  70     MAX VAL:  99     AVG VAL:  80  \r\n\r\n"
    "DAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES\r\n"
    "---    ----       ----      -----  -----  -------  --------------------\r\n";
static_assert(sizeof fallback_header - 1 == HDR_TEXT);

// The download: the file's own header where it has one (so the configurations match and
// the merge is reached), and n readings one hour apart, newest first, from 12/31/99.
static char dl_header[347];
static char dl_table[MAX_RECS * REC_LEN + 1];
static void make_download(const uint8_t *file, size_t len, int n)
{
    memset(dl_header, 0, sizeof dl_header);
    memcpy(dl_header, len >= (size_t)HDR_TEXT ? (const char *)file : fallback_header, HDR_TEXT);
    bool day_first = dl_header[HDR_DATE_FLAG] == '.';
    bool clock12 = dl_header[HDR_TIME_FLAG] == 'M';
    for (int i = 0; i < n; i++) {
        char *r = dl_table + i * REC_LEN;
        int day = 31 - i / 24 % 28, hour = 23 - i % 24;
        char field[16];
        memset(r, ' ', REC_LEN);
        memcpy(r, "FRI", 3);
        snprintf(field, sizeof field, "%02d/%02d/99", day_first ? day : 12, day_first ? 12 : day);
        memcpy(r + 5, field, 8);
        snprintf(field, sizeof field, "%02d:00:00",
                 clock12 ? (hour % 12 == 0 ? 12 : hour % 12) : hour);
        memcpy(r + 15, field, 8);
        if (clock12)
            memcpy(r + 24, hour < 12 ? "AM" : "PM", 2);
        snprintf(field, sizeof field, "%4d", 60 + i);
        memcpy(r + 29, field, 4);
        r[37] = '0';
        r[71] = '\r';
        r[72] = '\n';
    }
    dl_table[n * REC_LEN] = '\0';
}

// Equal but for the statistics line (MIN, MAX and AVG, 144-202; an average far out of
// the meter's range, which only a made-up file gives, may reach into its labels).
static bool all_but_stats_equal(const char *a, const char *b)
{
    return memcmp(a, b, 144) == 0 && memcmp(a + 203, b + 203, HDR_TEXT - 203) == 0;
}

// A byte of a file's records (i counted from the first record) as loading leaves it, and
// one of its header: control bytes read as blanks but for the layout's CR LF.
static bool control(uint8_t c)
{
    return c < 0x20 || c == 0x7F;
}
static char loaded_rec_byte(long i, uint8_t c)
{
    long col = i % REC_LEN;
    bool crlf = (col == REC_CRLF && c == '\r') || (col == REC_CRLF + 1 && c == '\n');
    return control(c) && !crlf ? ' ' : (char)c;
}
static char loaded_hdr_byte(int i, uint8_t c)
{
    static const int cr[] = {70, 142, 203, 205, 270, 343};
    bool crlf = false;
    for (int p : cr)
        crlf = crlf || (i == p && c == '\r') || (i == p + 1 && c == '\n');
    return control(c) && !crlf ? ' ' : (char)c;
}

static int lowest_free_fd(void)
{
    int fd = open("/dev/null", O_RDONLY);
    close(fd);
    return fd;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    enter_workdir();
    fuzz_console_start();
    int dl_recs = data[0] > MAX_RECS ? MAX_RECS : data[0];
    bool box_escape = data[1] & 1, menu_escape = data[1] & 2;
    // Both flows wait first in the file list, then only in boxes.
    uint16_t menu_key = menu_escape ? FUZZ_ESC : FUZZ_ENTER;
    uint16_t box_key = box_escape ? FUZZ_ESC : FUZZ_ENTER;
    const uint8_t *file = data + 2;
    size_t len = size - 2;
    FILE *f = fopen("F.DAT", "wb");
    check(f != nullptr);
    check(fwrite(file, 1, len, f) == len);
    fclose(f);
    int free_fd = lowest_free_fd();

    // The main menu's read.
    buff_status = BUFF_EMPTY;
    handle = 0;
    fuzz_answers(menu_key, box_key);
    read_file();
    check(_wrec == nullptr && handle == 0 && lowest_free_fd() == free_fd);
    long part = (long)len - HDR_TEXT;
    bool readable = !menu_escape && part >= 0 && part < 18252 && file[2] == 'D' &&
                    file[172] == 'M' && file[273] == '-';
    check(buff_status == (readable ? BUFF_READ : BUFF_EMPTY));
    if (readable) {
        for (int i = 0; i < HDR_TEXT; i++)
            check(header[i] == loaded_hdr_byte(i, file[i]));
        check(header[345] == 0 && header[346] == 0);
        // A single end-of-file mark at the end ends the file.
        long kept = part > 0 && file[len - 1] == 0x1A ? part - 1 : part;
        check(num_recs == kept / REC_LEN);
        check(disp_buff[kept] == 0 && (long)strlen(disp_buff) == kept);
        for (long i = 0; i < kept; i++)
            check(disp_buff[i] == loaded_rec_byte(i, file[HDR_TEXT + i]));
    }

    // The data menu's Append of a fresh download.
    make_download(file, len, dl_recs);
    memcpy(header, dl_header, sizeof header);
    memcpy(disp_buff, dl_table, sizeof dl_table);
    num_recs = (uint16_t)dl_recs;
    buff_status = BUFF_DOWNLOADED;
    clear_flag = 0;
    fuzz_answers(menu_key, box_key);
    append_data();
    check(_wrec == nullptr && handle == 0 && lowest_free_fd() == free_fd);
    check(buff_status == BUFF_DOWNLOADED || buff_status == BUFF_APPENDED ||
          buff_status == BUFF_APPENDED_CUT);
    check(num_recs <= MAX_RECS);
    check(disp_buff[num_recs * REC_LEN] == 0);
    if (buff_status == BUFF_DOWNLOADED || (buff_status == BUFF_APPENDED && clear_flag == 0)) {
        // Refused, or no file taken: the download as it was.
        check(memcmp(header, dl_header, sizeof header) == 0);
        check(num_recs == dl_recs);
        check(memcmp(disp_buff, dl_table, (size_t)dl_recs * REC_LEN + 1) == 0);
        check(clear_flag == 0);
        return 0;
    }
    // Merged: the kept new readings (the oldest of the new ones), then all of the file's
    // records, the count of those from the length; the header is the download's but for
    // its statistics.
    long file_recs = ((long)len - 331) / REC_LEN;
    check(part >= 0 && file_recs >= 0 && file_recs < MAX_RECS && file_recs * REC_LEN <= part);
    check(append_recs >= 1 && append_recs + file_recs == num_recs);
    check((buff_status == BUFF_APPENDED) == (clear_flag == 1));
    check((long)strlen(disp_buff) == (long)num_recs * REC_LEN);
    check(all_but_stats_equal(header, dl_header) && header[345] == 0 && header[346] == 0);
    int shift = buff_status == BUFF_APPENDED_CUT ? -1 : 0;
    for (int k = 0; k < dl_recs && shift < 0; k++)       // where the kept ones came from
        if (memcmp(disp_buff, dl_table + k * REC_LEN, REC_LEN) == 0)
            shift = k;
    check(shift >= 0);
    check(memcmp(disp_buff, dl_table + shift * REC_LEN, (size_t)append_recs * REC_LEN) == 0);
    const char *stored = disp_buff + append_recs * REC_LEN;
    for (long i = 0; i < file_recs * REC_LEN; i++)
        check(stored[i] == loaded_rec_byte(i, file[HDR_TEXT + i]));
    clear_flag = 0;
    return 0;
}
