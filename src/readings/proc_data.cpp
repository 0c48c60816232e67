// proc_data.cpp - the meter's memory dump into the download header and the reading
// table, with the MIN, MAX and AVG of the readings that count.
//
// The dump is a header line and one line per reading, each ending in a checksum tail
// and CR LF. A reading line is read by following its quotes, not its commas:
//   P "DAY","DATE    ","TIME       ","M VAL","E sCCCC CR LF
// the day from position 3, each of day, date and time up to the next quote, the next
// field three characters after that quote; the value field is a mark, one character
// passed over and the value text up to its quote; the event code three characters
// after that quote. The next reading is read from the next line, wherever the cable
// put its line end, so a line that lost or gained a byte damages no other.
//
// Every read stays inside the current line (up to its CR or LF) and the received data
// (dump_buff up to its zero byte), whatever the meter sent.
#include "readings/dump.h"
#include "readings/dump_input.h"
#include "readings/reply_layout.h"

#include <cstring>

#include "readings/stat_text.h"
#include "readings/table.h"
#include "ui/attrs.h"
#include "ui/box.h"

namespace {

const char COL_HEADS[] = "DAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES\r\n";
const char COL_DASHES[] =
    "---    ----       ----      -----  -----  -------  --------------------\r\n";
static_assert(sizeof COL_HEADS - 1 == 65 && sizeof COL_DASHES - 1 == 73, "heading widths");

int data_end;                       // index of the zero byte that ends the received data

// The shortest line of the meter: its tail alone (separator and four hex digits).
constexpr int LINE_MIN = 5;
// A line's room: the meter's lines are at most 88 characters with their CR (a longer
// one fails its checksum test anyway), so what is cut here is never read.
constexpr int LINE_CAP = 160;

// One line of the dump as read, apart from the buffer: its bytes without the control
// bytes that a cable adds (the meter writes none), then CR when the line had its end,
// and a zero byte.
struct Line {
    char t[LINE_CAP + 2];
    int len;                        // bytes before the line end
};

// The next line of the dump from pos on, and pos moved past it. A line is what ends
// in CR or LF; the line ends that follow (CR LF, CR CR LF, empty lines) end nothing.
// Lines that the receive rules set aside are passed over here too, so the dump reads
// the same however it came into the buffer: noise shorter than a line, and the
// meter's display lines, whose last byte is 'T' or 'P' where a dump line has a hex
// digit. False at the end of the data.
bool next_line(int &pos, Line &l)
{
    for (;;) {
        while (pos < data_end && (dump_buff[pos] == '\r' || dump_buff[pos] == '\n'))
            pos++;
        if (pos >= data_end)
            return false;
        l.len = 0;
        while (pos < data_end && dump_buff[pos] != '\r' && dump_buff[pos] != '\n') {
            unsigned char c = dump_buff[pos++];
            if (c >= 0x20 && l.len < LINE_CAP)
                l.t[l.len++] = (char)c;
        }
        // A line cut off by the end of the data has no CR, so its checksum fails.
        bool ended = pos < data_end;
        l.t[l.len] = ended ? '\r' : 0;
        l.t[l.len + 1] = 0;
        char last = l.len > 0 ? l.t[l.len - 1] : 0;
        if (l.len >= LINE_MIN && last != 'T' && last != 'P')
            return true;
    }
}

// A stretch of one line: the record's text from its first character.
struct View {
    const char *p;
    int n;                          // up to, not including, the line end
};

// The character at i when it lies inside the line, else 0.
unsigned char in_line(const View &v, int i)
{
    return i >= 0 && i < v.n ? (unsigned char)v.p[i] : 0;
}

bool record_start_at(const Line &l, int s)
{
    return l.t[s] == 'P' && l.t[s + 1] == ' ' && l.t[s + 2] == '"';
}

// Where the reading begins in its line, and whether its checksum holds. Bytes before
// it (noise between the previous line's end and this record) are no part of it: when
// the line's checksum fails from its first byte but holds from a later `P "`, the
// reading starts there. A line that fails its checksum keeps its first byte as the
// start when that passes the start test (the record is INV), else starts at its first
// `P "`. False when the line holds no reading at all.
bool find_record(const Line &l, int &s, bool &sum_ok)
{
    sum_ok = val_cksum(l.t) == 0;
    s = 0;
    if (sum_ok)
        return true;
    for (int i = 1; i + 2 < l.len; i++)
        if (record_start_at(l, i) && val_cksum(l.t + i) == 0) {
            s = i;
            sum_ok = true;
            return true;
        }
    if (l.t[0] == 'P' || (l.len > 1 && l.t[1] == ' '))
        return true;
    for (int i = 1; i + 2 < l.len; i++)
        if (record_start_at(l, i)) {
            s = i;
            return true;
        }
    return false;
}

// Copies n characters of src into dst; zero bytes become blanks so the header stays
// one zero-terminated text.
char *put_text(char *dst, const void *src, int n)
{
    const unsigned char *s = static_cast<const unsigned char *>(src);
    for (int i = 0; i < n; i++)
        *dst++ = s[i] ? (char)s[i] : ' ';
    return dst;
}

char *put_str(char *dst, const char *s)
{
    while (*s)
        *dst++ = *s++;
    return dst;
}

// n characters of the header line from position pos; blanks where the line has ended.
char *put_hdr_field(char *dst, const View &hl, int pos, int n)
{
    for (int i = 0; i < n; i++) {
        unsigned char c = in_line(hl, pos + i);
        *dst++ = c ? (char)c : ' ';
    }
    return dst;
}

void build_header(const View &hl)
{
    int k = in_line(hl, DUMP_QUOTE) == '"' ? 1 : 0;   // the longer form: one column on

    char *d = header;
    d = put_str(d, "  DATE: ");
    d = put_text(d, msg_buff + REPLY_DATE, HDR_DATE_LEN);
    d = put_str(d, "   TIME: ");
    d = put_text(d, msg_buff + REPLY_TIME, HDR_TIME_LEN);
    d = put_str(d, "   NAME: ");
    d = put_text(d, pat_name, HDR_NAME_LEN);
    d = put_str(d, "\r\n  UNITS: ");
    d = put_hdr_field(d, hl, DUMP_UNITS + k, HDR_UNITS_LEN);
    d = put_str(d, "    CHK MIN: ");
    d = put_hdr_field(d, hl, DUMP_CHK_MIN + k, HDR_CHK_LEN);
    d = put_str(d, "    CHK MAX: ");
    d = put_hdr_field(d, hl,
                      (header[HDR_UNITS] == 'G' ? DUMP_CHK_MAX_MG : DUMP_CHK_MAX_MMOL) + k,
                      HDR_CHK_LEN);
    d = put_str(d, "    SER NO: ");
    d = put_hdr_field(d, hl, DUMP_SER_NO, HDR_SER_NO_LEN);
    d = put_str(d, "\r\n           MIN VAL:     ");
    d = put_str(d, "    MAX VAL:     ");
    d = put_str(d, "    AVG VAL:      \r\n\r\n");
    d = put_str(d, COL_HEADS);
    d = put_str(d, COL_DASHES);
    *d++ = 0;
    *d = 0;

    if (in_line(hl, DUMP_DATE_ORDER) == 'D')
        header[HDR_DATE_FLAG] = '.';
}

// Running statistics of the readings that count.
struct Stats {
    unsigned count = 0;
    uint32_t total = 0;             // mg/dL
    int16_t min = 999, max = 0;
    double ftotal = 0.0;            // mmol/L
    double fmin = 999.0, fmax = 0.0;
};

// A field from pos up to the next quote of the line, copied into a slot of w columns
// (cut when longer, blank-padded when shorter, so every record keeps its columns).
// Returns the index of the closing quote, or the line's end when it has none.
int copy_field(const View &l, int pos, char *slot, int w)
{
    int q = pos;
    while (q < l.n && l.p[q] != '"')
        q++;
    for (int i = 0; i < w; i++)
        slot[i] = pos + i < q ? l.p[pos + i] : ' ';
    return q;
}

// One reading (its line from its start, and whether its checksum held) into record rec.
void build_record(const View &l, bool sum_ok, char *rec, bool mmol, bool mg, Stats &st)
{
    const int start = 0;
    bool valid = sum_ok && (in_line(l, start) == 'P' || in_line(l, start + 1) == ' ');
    const int vw = mmol ? REC_VALUE_MMOL : REC_VALUE_MG;   // the event lands at REC_EVENT

    memset(rec, ' ', REC_LEN);
    int q = copy_field(l, start + 3, rec + REC_DAY, REC_DAY_LEN);
    q = copy_field(l, q + 3, rec + REC_DATE, REC_DATE_LEN);
    q = copy_field(l, q + 3, rec + REC_TIME, REC_TIME_LEN);
    int pos = q + 3;
    unsigned char mark = in_line(l, pos);
    int vq = copy_field(l, pos + 2, rec + REC_VALUE, vw);

    // A "?" at the end of the value text marks the reading not valid and shows blank.
    int vlen = vq - (pos + 2);
    if (vlen > 0 && l.p[vq - 1] == '?') {
        valid = false;
        if (vlen <= vw)
            rec[REC_VALUE + vlen - 1] = ' ';
    }

    unsigned char ev = in_line(l, vq + 3);
    rec[REC_EVENT] = ev ? (char)ev : ' ';
    if (mark == '!')
        memcpy(rec + REC_MARK, "CHK", 3);
    else if (mark == 'C')
        memcpy(rec + REC_MARK, "CON", 3);
    if (!valid)
        memcpy(rec + REC_INV, "INV", 3);
    rec[REC_CRLF] = '\r';
    rec[REC_CRLF + 1] = '\n';

    if (valid && mark != '!' && mark != 'C') {
        st.count++;
        if (mg) {
            int16_t v = rec[REC_VALUE] == 'H' ? HI_MG : (int16_t)value_mg(rec + REC_VALUE, vw);
            st.total += (uint32_t)v;
            if (v < st.min)
                st.min = v;
            if (v > st.max)
                st.max = v;
        } else {
            double v = rec[REC_VALUE] == 'H' ? HI_MMOL : value_mmol(rec + REC_VALUE, vw);
            st.ftotal += v;
            if (v < st.fmin)
                st.fmin = v;
            if (v > st.fmax)
                st.fmax = v;
        }
    }
}

void put_stats(const Stats &st, bool mg)
{
    // No reading counts (all marked, invalid, or none received): there is no value to
    // show, so MIN, MAX and AVG keep the template's blanks (the append takes a blank
    // field as "no value"), and nothing is divided by a zero count.
    if (st.count == 0)
        return;
    if (mg) {
        put_stat_mg(STAT_MG_MIN, st.min);
        put_stat_mg(STAT_MG_MAX, st.max);
        put_stat_mg(STAT_MG_AVG, (long)(st.total / st.count));
    } else {
        put_stat_mmol(STAT_MMOL_MIN, st.fmin);
        put_stat_mmol(STAT_MMOL_MAX, st.fmax);
        put_stat_mmol(STAT_MMOL_AVG, st.ftotal / st.count);
    }
}

} // namespace

uint16_t dump_unread;

void proc_data(void)
{
    dump_unread = 0;
    // The received data ends at its zero byte; a buffer without one ends at its last
    // byte, which is then never read.
    const void *zero = memchr(dump_buff, 0, sizeof dump_buff - 1);
    data_end = zero ? (int)(static_cast<const unsigned char *>(zero) - dump_buff)
                    : (int)sizeof dump_buff - 1;

    static Line l;                           // the line being read
    int pos = 0;
    if (!next_line(pos, l) || val_cksum(l.t) != 0) {
        msg_box(7, 22, 14, 58, ATTR_ERROR, true,
                { { 1, "Error - Invalid Download Header" }, { 2, "Data has not been read" },
                  { 4, "Press any key to continue" } });
        buff_status = BUFF_EMPTY;
        return;
    }
    build_header(View{ l.t, l.len });

    notes_changed = 0;                      // a new table: no notes typed into it yet
    num_recs = (uint16_t)(rec_trap - 1);    // 8-bit 0 (255 announced) gives 65,535
    if (num_recs > MAX_RECS) {
        // Refused: the table is left empty rather than with a count it cannot hold.
        num_recs = 0;
        disp_buff[0] = 0;
        buff_status = BUFF_EMPTY;
        return;
    }

    const bool mg = header[HDR_UNITS] == 'G';
    const bool mmol = header[HDR_UNITS] == 'M';
    Stats st;

    // Each reading is read from its own line (record i from the i-th reading line, so
    // the table keeps the meter's order, newest first): a damaged line damages only its
    // own record. A line that holds no reading is no record.
    int built = 0;
    while (built < num_recs && next_line(pos, l)) {
        int s;
        bool sum_ok;
        if (!find_record(l, s, sum_ok))
            continue;
        build_record(View{ l.t + s, l.len - s }, sum_ok, disp_buff + built * REC_LEN, mmol, mg,
                     st);
        built++;
    }
    // A dump that ends before every announced reading was read keeps only the records
    // built from it, so the count never covers text that was not written; how many are
    // missing is left for the download to tell.
    dump_unread = (uint16_t)(num_recs - built);
    num_recs = (uint16_t)built;
    disp_buff[built * REC_LEN] = 0;

    put_stats(st, mg);
}
