// plot_select.cpp - the plot's dates and selection: the default range, the comparison
// keys, the walk that picks the readings to plot, and the scale limits.
#include "present/plot.h"

#include <cstdlib>
#include <cstring>

#include "platform/kit/kit.h"
#include "readings/dump_input.h"
#include "readings/table.h"

namespace {

const char *record(int i) { return disp_buff + REC_LEN * i; }

bool day_first(void) { return header[HDR_DATE_FLAG] == '.'; }

bool mmol(void) { return header[HDR_UNITS] == 'M'; }

// A record's date groups (columns 5-6, 8-9, 11-12) in the meter's order.
void date_groups(const char *rec, char *out)
{
    memcpy(out, rec + 5, 2);
    memcpy(out + 2, rec + 8, 2);
    memcpy(out + 4, rec + 11, 2);
    out[6] = 0;
}

void swap_pairs(char *key)
{
    char t[2];
    memcpy(t, key + 2, 2);
    memcpy(key + 2, key + 4, 2);
    memcpy(key + 4, t, 2);
}

// A field's text as a key: blanks to 0, rotated so that the year pair comes first, and
// for day-first dates month before day.
void field_key(const char *field, char *key)
{
    memcpy(key, field, 6);
    key[6] = 0;
    strchg(key, ' ', '0');
    strror(key, 2);
    if (day_first())
        swap_pairs(key);
}

} // namespace

// Leaves start_save, end_save set. With an empty table there is no reading to take
// the dates from: the fields start blank (any range then ends in the no-data box).
void plot_defaults(char *start_save, char *end_save)
{
    if (num_recs == 0) {
        strcpy(start_save, "      ");
        strcpy(end_save, "      ");
        return;
    }
    date_groups(record(0), end_save);
    date_groups(record(num_recs - 1), start_save);
}

// Leaves start_date, end_date set.
void plot_keys(const char *start_save, const char *end_save, char *start_date,
               char *end_date)
{
    field_key(start_save, start_date);
    field_key(end_save, end_date);
    if (strcmp(start_date, end_date) > 0) {
        char t[7];
        strcpy(t, start_date);
        strcpy(start_date, end_date);
        strcpy(end_date, t);
    }
}

// Leaves *sel and the labels in dump_buff set. Readings above the meter's range (value
// text beginning with "H") would read as 0 and, their text comparing above every
// number, become the default maximum; they are plotted as the statistics count them
// (600 mg/dL, 33.3 mmol/L) and keep out of the default limits unless nothing else was
// selected.
void plot_select(const char *start_date, const char *end_date, PlotSel *sel)
{
    const char *hi_text = mmol() ? "333" : "600";
    const int hi_val = mmol() ? 333 : 600;
    int group_found = 0;
    bool numbers = false;                    // a reading with a number was selected
    char rec_date[7];
    char rec_val[5];

    sel->plot_recs = 0;
    strcpy(sel->min_str, "999");
    strcpy(sel->max_str, "   ");
    for (int r = num_recs - 1; r >= 0 && !group_found; r--) {
        const char *rec = record(r);
        memcpy(rec_date, rec + 11, 2);
        memcpy(rec_date + 2, rec + (day_first() ? 8 : 5), 2);
        memcpy(rec_date + 4, rec + (day_first() ? 5 : 8), 2);
        rec_date[6] = 0;
        strchg(rec_date, ' ', '0');

        int comp_code1 = strcmp(rec_date, start_date);
        int comp_code2 = strcmp(rec_date, end_date);
        int comp_code3 = memcmp(rec + 42, "       ", 7);   // FLAGS: CHK, CON, INV
        if (comp_code1 < 0 || comp_code2 > 0) {
            if (sel->plot_recs > 0)
                group_found = 1;             // the run has ended
            continue;
        }
        if (comp_code3 != 0)
            continue;                        // marked: skipped, the run goes on

        int i = sel->plot_recs;
        if (rec[29] == 'H') {
            sel->plot_save[i][1] = hi_val;
        } else {
            memcpy(rec_val, rec + 29, 3);
            if (mmol())
                rec_val[2] = rec[32];        // drop the point: tenths
            rec_val[3] = 0;
            if (strcmp(rec_val, sel->max_str) > 0)
                strcpy(sel->max_str, rec_val);
            if (strcmp(rec_val, sel->min_str) < 0)
                strcpy(sel->min_str, rec_val);
            sel->plot_save[i][1] = atoi(rec_val);
            numbers = true;
        }
        sel->plot_save[i][0] = 0;
        memcpy(dump_buff + PLOT_LABEL * i, rec + 5, PLOT_LABEL);
        sel->plot_recs++;
    }
    if (sel->plot_recs > 0 && !numbers) {
        strcpy(sel->min_str, hi_text);
        strcpy(sel->max_str, hi_text);
    }
}

// Leaves *min_val, *max_val set. Blank fields read as 0.
void plot_limits(const char *min_str, const char *max_str, int *min_val, int *max_val)
{
    *min_val = atoi(min_str);
    *max_val = atoi(max_str);
    if (*max_val < *min_val) {
        int t = *min_val;
        *min_val = *max_val;
        *max_val = t;
    }
    if (*max_val == *min_val) {
        (*max_val)++;
        (*min_val)--;
    }
}
