// The workbook, written with libxlsxwriter: the readings as typed cells (a date-time, a
// number, text that stays the text typed), and the summary's figures.
#include "xlsx.h"
#include "temp_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <unordered_map>
#include <xlsxwriter.h>

#include "fields.h"
#include "figures.h"

namespace {

// A sheet holds 1,048,576 rows: the header and this many readings; more go on.
constexpr uint32_t SHEET_READINGS = 1048575;
// Readings up to which the workbook is held in memory while it is made.
constexpr size_t XLSX_HELD = 100000;

struct book {
    lxw_workbook *wb;
    lxw_format *head, *when, *day, *mmol, *share, *one;
};

lxw_datetime datetime_of(const char *key)
{
    key_parts p = parts_of(key);
    return {p.y, p.mo, p.d, p.h, p.mi, (double)p.s};
}

lxw_worksheet *readings_sheet(book *b, int k)
{
    std::string name = k == 0 ? "Readings" : "Readings " + std::to_string(k + 1);
    lxw_worksheet *ws = workbook_add_worksheet(b->wb, name.c_str());
    static const char *const head[] = {"date_time", "weekday", "value", "high", "units",
                                       "event", "flags", "note", "patient", "serial"};
    static const double width[] = {20, 9, 8, 7, 8, 7, 10, 24, 27, 11};
    for (int c = 0; c < 10; c++)
        worksheet_set_column(ws, (lxw_col_t)c, (lxw_col_t)c, width[c], nullptr);
    for (int c = 0; c < 10; c++)
        worksheet_write_string(ws, 0, (lxw_col_t)c, head[c], b->head);
    worksheet_freeze_panes(ws, 1, 0);
    return ws;
}

// A text made once for each distinct bytes of a record's field (weekdays, events): the
// same few come again on every row.
struct text_memo {
    std::unordered_map<std::string, std::string> seen;
    const std::string &of(const char *field, size_t n, std::string (*make)(const reading &),
                          const reading &r)
    {
        std::string k(field, n);
        auto it = seen.find(k);
        if (it == seen.end())
            it = seen.emplace(k, make(r)).first;
        return it->second;
    }
};

// Columns all blanks: their text is empty, and need not be made.
bool blank(const char *p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (p[i] != ' ')
            return false;
    return true;
}

void write_readings(book *b, const export_data &d)
{
    // The header's texts of each file, made once.
    std::vector<std::string> patient, serial;
    for (const dat_file &f : d.files) {
        patient.push_back(patient_of(f));
        serial.push_back(serial_of(f));
    }
    text_memo weekdays, events;
    lxw_worksheet *ws = readings_sheet(b, 0);
    lxw_row_t row = 0;
    std::string flags;
    for (size_t i = 0; i < d.readings.size(); i++) {
        if (i > 0 && i % SHEET_READINGS == 0) {
            ws = readings_sheet(b, (int)(i / SHEET_READINGS));
            row = 0;
        }
        row++;
        const reading &r = d.readings[i];
        const dat_file &f = d.files[(size_t)r.file];
        lxw_datetime t = datetime_of(r.key);
        worksheet_write_datetime(ws, row, 0, &t, b->when);
        worksheet_write_string(ws, row, 1, weekdays.of(r.day, sizeof r.day, weekday_of, r).c_str(),
                               nullptr);
        if (r.has_value)
            worksheet_write_number(ws, row, 2, f.mmol ? r.value / 10.0 : r.value,
                                   f.mmol ? b->one : nullptr);
        worksheet_write_boolean(ws, row, 3, r.high, nullptr);
        worksheet_write_string(ws, row, 4, units_name(f.mmol), nullptr);
        // write_string keeps every text a text: "=1+1" is no formula, "12/5" no date.
        flags.clear();
        if (!blank(r.mark, sizeof r.mark) || !blank(r.inv, sizeof r.inv))
            for (const std::string &fl : flags_of(r))
                flags += (flags.empty() ? "" : " ") + fl;
        const std::string &event = events.of(&r.event, 1, event_of, r);
        std::string note = blank(r.note, sizeof r.note) ? std::string() : note_of(r);
        const std::string *texts[] = {&event, &flags, &note, &patient[(size_t)r.file],
                                      &serial[(size_t)r.file]};
        for (int c = 0; c < 5; c++)
            if (!texts[c]->empty())
                worksheet_write_string(ws, row, (lxw_col_t)(5 + c), texts[c]->c_str(), nullptr);
    }
}

void write_figures(book *b, const export_opts &o, const export_data &d)
{
    lxw_worksheet *ws = workbook_add_worksheet(b->wb, "Summary");
    worksheet_set_column(ws, 0, 0, 18, nullptr);
    worksheet_set_column(ws, 1, 11, 11, nullptr);
    lxw_row_t row = 0;
    auto text = [&](int col, const std::string &s, lxw_format *f = nullptr) {
        worksheet_write_string(ws, row, (lxw_col_t)col, s.c_str(), f);
    };
    auto number = [&](int col, double v, lxw_format *f = nullptr) {
        worksheet_write_number(ws, row, (lxw_col_t)col, v, f);
    };
    std::vector<group_figures> groups = make_groups(o, d);
    if (groups.empty())
        text(0, "No readings to summarise");
    for (const group_figures &g : groups) {
        lxw_format *val = g.mmol ? b->mmol : b->one;
        text(0, "Patient", b->head), text(1, patient_name(g)), row++;
        text(0, "Meter serial", b->head), text(1, g.serial), row++;
        lxw_datetime a = datetime_of(g.first), z = datetime_of(g.last);
        a.hour = a.min = z.hour = z.min = 0;
        a.sec = z.sec = 0;
        text(0, "Period", b->head);
        worksheet_write_datetime(ws, row, 1, &a, b->day);
        worksheet_write_datetime(ws, row, 2, &z, b->day);
        row++;
        text(0, "Days", b->head), number(1, (double)g.days), row++;
        text(0, "Readings", b->head), number(1, g.all.n), row++;
        text(0, "Readings per day", b->head), number(1, (double)g.all.n / (double)g.days, b->one),
            row++;
        text(0, o.include_flagged ? "Flagged included" : "Flagged left out", b->head);
        if (!o.include_flagged)
            number(1, g.flagged_out);
        row++;
        text(0, "Units", b->head), text(1, units_name(g.mmol)), row++;
        if (g.all.n > 0) {
            text(0, "Estimated A1c (%)", b->head), number(1, g.a1c, b->one), row++;
            text(0, "A1c basis", b->head), text(1, a1c_basis(g)), row++;
        }
        row++;
        static const char *const head[] = {"", "Readings", "Mean", "SD", "CV", "Lowest",
                                           "Highest"};
        for (int c = 0; c < 7; c++)
            text(c, head[c], b->head);
        for (int r = 0; r < RANGES; r++)
            text(7 + r, range_labels(g.mmol)[r], b->head);
        row++;
        for (int p = -1; p < 4; p++) {
            const stat_row &s = p < 0 ? g.all : g.part[p];
            text(0, p < 0 ? "All day" : part_names()[p]);
            number(1, s.n);
            if (s.n > 0) {
                number(2, s.mean, val);
                if (s.spread())
                    number(3, s.sd, val);
                if (s.has_cv())
                    number(4, s.cv() / 100.0, b->share);
                s.lo_high ? text(5, "HI") : number(5, s.lo, val);
                s.hi_high ? text(6, "HI") : number(6, s.hi, val);
                for (int r = 0; r < RANGES; r++)
                    number(7 + r, s.share(r) / 100.0, b->share);
            }
            row++;
        }
        row++;
    }
}

}  // namespace

int write_xlsx(const export_opts &o, const export_data &d, out_file *out, std::string *err)
{
    // libxlsxwriter writes a file by name: a private one, then copied to the output.
    const char *tmpdir = getenv("TMPDIR");
    std::string tmp = std::string(tmpdir && tmpdir[0] ? tmpdir : "/tmp") +
                      "/glymark-xlsx.XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd < 0) {
        *err = "cannot make a temporary file in " + tmp.substr(0, tmp.rfind('/')) + ": " +
               strerror(errno);
        return -1;
    }
    close(fd);
    temp_file_made(tmp.c_str());         // removed if a signal ends us (temp_file_done)
    // A big workbook goes to the disk row by row as it is written (its texts inline);
    // a smaller one is held whole, its repeated texts (weekdays, units, the name) shared,
    // which keeps the file smaller and quicker to pack.
    // (Row by row is no quicker for 25,000 readings: measured.) The library's own
    // temporary files go beside ours, in TMPDIR when it is set.
    std::string dir = tmp.substr(0, tmp.rfind('/'));
    lxw_workbook_options opts = {};
    opts.constant_memory = d.readings.size() > XLSX_HELD ? LXW_TRUE : LXW_FALSE;
    opts.tmpdir = dir.data();
    book b = {};
    b.wb = workbook_new_opt(tmp.c_str(), &opts);
    if (!b.wb) {
        unlink(tmp.c_str());
        temp_file_done(tmp.c_str());
        *err = "the workbook could not be started";
        return -1;
    }
    b.head = workbook_add_format(b.wb);
    format_set_bold(b.head);
    b.when = workbook_add_format(b.wb);
    format_set_num_format(b.when, "yyyy-mm-dd hh:mm:ss");
    b.day = workbook_add_format(b.wb);
    format_set_num_format(b.day, "yyyy-mm-dd");
    b.mmol = workbook_add_format(b.wb);
    format_set_num_format(b.mmol, "0.00");
    b.one = workbook_add_format(b.wb);
    format_set_num_format(b.one, "0.0");
    b.share = workbook_add_format(b.wb);
    format_set_num_format(b.share, "0.0%");
    write_readings(&b, d);
    write_figures(&b, o, d);
    lxw_error e = workbook_close(b.wb);
    if (e != LXW_NO_ERROR) {
        unlink(tmp.c_str());
        temp_file_done(tmp.c_str());
        *err = std::string("the workbook could not be written: ") + lxw_strerror(e);
        return -1;
    }
    fd = open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
    unlink(tmp.c_str());
    temp_file_done(tmp.c_str());
    if (fd < 0) {
        *err = std::string("the workbook could not be read back: ") + strerror(errno);
        return -1;
    }
    char buf[1 << 16];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            out_put(out, buf, (size_t)n);
    int re = errno;
    close(fd);
    if (n < 0) {
        *err = std::string("the workbook could not be read back: ") + strerror(re);
        return -1;
    }
    return 0;
}
