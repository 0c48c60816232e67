// The statistics of an appended table: MIN and MAX from the two headers, AVG over the
// merged records.
#include "files/files_local.h"

#include <cstring>

#include "readings/stat_text.h"
#include "readings/table.h"

constexpr int MIN_FIELD = 164, MAX_FIELD = 181, FIELD_LEN = 4;   // as the file gives them
constexpr int AVG_FIELD = 197, AVG_LEN = 6;                        // blanked before writing

static bool blank(const char *p, int n)
{
    for (int i = 0; i < n; i++)
        if (p[i] != ' ')
            return false;
    return true;
}

static double field_value(const char *p, bool mmol)
{
    return mmol ? value_mmol(p, FIELD_LEN) : value_mg(p, FIELD_LEN);
}

// Takes the file's field when it is the better one (smaller MIN, larger MAX). A blank
// field is "no value" (no reading counted when it was made): the other side's stands.
static void merge_field(int pos, const char *file_hdr, bool mmol, bool want_smaller)
{
    const char *mine = header + pos, *theirs = file_hdr + pos;
    if (blank(theirs, FIELD_LEN))
        return;
    bool take = blank(mine, FIELD_LEN);
    if (!take) {
        double a = field_value(mine, mmol), b = field_value(theirs, mmol);
        take = want_smaller ? b < a : b > a;
    }
    if (take)
        memcpy(header + pos, theirs, FIELD_LEN);
}

void merge_stats(const char *file_hdr)
{
    bool mmol = header[HDR_UNITS] == 'M';
    merge_field(MAX_FIELD, file_hdr, mmol, false);
    merge_field(MIN_FIELD, file_hdr, mmol, true);

    unsigned count = 0;
    uint32_t total_mg = 0;
    double total_mmol = 0.0;
    for (int i = 0; i < num_recs; i++) {
        const char *rec = disp_buff + i * REC_LEN;
        if (!blank(rec + 42, 7))            // FLAGS: CHK, CON or INV
            continue;
        count++;
        if (rec[29] == 'H') {               // above the meter's range
            total_mg += 600;
            total_mmol += 33.3;
        } else if (mmol) {
            total_mmol += value_mmol(rec + 29, 5);
        } else {
            total_mg += (uint32_t)value_mg(rec + 29, 4);
        }
    }
    memset(header + AVG_FIELD, ' ', AVG_LEN);
    if (count == 0)                         // nothing counts: no average, left blank
        return;
    if (mmol)
        put_stat_mmol(STAT_MMOL_AVG, total_mmol / count);
    else
        put_stat_mg(STAT_MG_AVG, (long)(total_mg / count));
}
