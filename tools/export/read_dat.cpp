// Reading data files: the program's own loading (marks, records, zero bytes) and time
// tags, with a note for each thing that cannot be taken.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fields.h"
#include "files/datafile.h"
#include "readings/stat_text.h"
#include "readings/table.h"

// A file as read: its header text, then the records part, at most the table's size
// (one more than that means the file is too long).
static char file_text[HDR_TEXT + TABLE_SIZE];

static void note(export_data *d, const char *path, const std::string &why)
{
    d->notes.push_back(std::string(PROG) + ": " + term_safe(utf8_clean(path)) + ": " + why);
    d->status = EXIT_BAD_FILE;
}

// Reads up to n bytes; returns the count, or -1 with errno.
static long read_all(int fd, char *buf, long n)
{
    long got = 0;
    while (got < n) {
        ssize_t r = read(fd, buf + got, (size_t)(n - got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return -1;
        if (r == 0)
            break;
        got += r;
    }
    return got;
}

// The file's bytes into file_text; returns the count, or -1 after a note.
static long load_file(const char *path, export_data *d)
{
    // Without blocking: a FIFO or a device given by mistake must not hang the export.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        note(d, path, std::string("cannot open: ") + strerror(errno));
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        note(d, path, std::string("cannot read: ") + strerror(errno));
        close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        note(d, path, S_ISDIR(st.st_mode) ? "cannot read: a directory"
                                          : "cannot read: not a regular file");
        return -1;
    }
    long n = read_all(fd, file_text, sizeof file_text);
    int err = errno;
    close(fd);
    if (n < 0)
        note(d, path, std::string("cannot read: ") + strerror(err));
    return n;
}

static bool blank(const char *p, int n)
{
    for (int i = 0; i < n; i++)
        if (p[i] != ' ')
            return false;
    return true;
}

// The value as the program counts it: the number in the value text, HI apart.
static void take_value(const dat_file &f, const char *rec, reading *r)
{
    const char *v = rec + REC_VALUE;
    int len = f.mmol ? REC_VALUE_MMOL : REC_VALUE_MG;
    r->high = v[0] == 'H';
    r->has_value = false;
    for (int i = 0; i < len; i++)
        if (v[i] >= '0' && v[i] <= '9')
            r->has_value = true;
    r->value = (int16_t)(f.mmol ? (int)std::llround(value_mmol(v, len) * 10.0)
                                : value_mg(v, len));
    if (r->high)
        r->has_value = false;
}

void read_dat(const char *path, export_data *d)
{
    long n = load_file(path, d);
    if (n < 0)
        return;
    if (n < HDR_TEXT) {
        note(d, path, "not a data file: " + std::to_string(n) + " bytes, shorter than the " +
                          std::to_string(HDR_TEXT) + "-byte header");
        return;
    }
    if (const file_mark *m = bad_mark(file_text)) {
        note(d, path, "not a data file: position " + std::to_string(m->pos) + " is not " +
                          m->ch);
        return;
    }
    long part = n - HDR_TEXT;
    char *recs = file_text + HDR_TEXT;
    bool eof_mark = part > 0 && part < TABLE_SIZE && recs[part - 1] == 0x1A;
    int count = load_records(recs, part);
    part -= eof_mark;                   // load_records dropped it
    if (count < 0) {
        note(d, path, "not a data file: more than " + std::to_string(MAX_RECS) +
                          " records");
        return;
    }

    dat_file f;
    f.path = path;
    memcpy(f.hdr, file_text, HDR_TEXT);
    blank_header_controls(f.hdr);
    f.hdr[HDR_TEXT] = f.hdr[HDR_SPARE] = '\0';
    f.mmol = f.hdr[HDR_UNITS] == 'M';
    f.clock12 = f.hdr[HDR_TIME_FLAG] == 'M';
    f.date_flag = f.hdr[HDR_DATE_FLAG];
    int index = (int)d->files.size();
    d->files.push_back(f);

    // The records in file order (so are their notes), then put in oldest first: files
    // given in time order then need no sorting.
    static reading taken[MAX_RECS];
    int kept = 0;
    for (int i = 0; i < count; i++) {
        const char *rec = recs + (long)i * REC_LEN;
        reading &r = taken[kept];
        r.file = index;
        r.number = (uint8_t)(i + 1);
        if (!key_of(rec, f.date_flag, r.key)) {
            note(d, path, "record " + std::to_string(i + 1) + ": no date and time in \"" +
                              cp437_text(rec + REC_DATE, REC_TIME + REC_TIME_LEN - REC_DATE) +
                              "\", record ignored");
            continue;
        }
        take_value(f, rec, &r);
        memcpy(r.vtext, rec + REC_VALUE, sizeof r.vtext);
        memcpy(r.day, rec + REC_DAY, sizeof r.day);
        r.event = rec[REC_EVENT];
        memcpy(r.mark, rec + REC_MARK, sizeof r.mark);
        memcpy(r.inv, rec + REC_INV, sizeof r.inv);
        memcpy(r.note, rec + REC_NOTES, sizeof r.note);
        r.flagged = !blank(rec + REC_FLAGS, REC_FLAGS_LEN);
        kept++;
    }
    for (int i = kept - 1; i >= 0; i--)
        d->readings.push_back(taken[i]);
    if (long rest = part % REC_LEN)
        note(d, path, "truncated record " + std::to_string(count + 1) + " ignored (" +
                          std::to_string(rest) + " of its " + std::to_string(REC_LEN) +
                          " bytes)");
}

void reserve_readings(const std::vector<const char *> &paths, export_data *d)
{
    size_t n = d->readings.size();
    for (const char *p : paths) {
        struct stat st;
        if (stat(p, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > HDR_TEXT)
            n += (size_t)std::min<long>((st.st_size - HDR_TEXT) / REC_LEN, MAX_RECS);
    }
    d->readings.reserve(n);
}
