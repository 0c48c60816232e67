// The statistics of an appended table: MIN and MAX from the two headers, AVG over the
// merged records.
#include "files/files_local.h"

#include <cstring>

#include "readings/stat_text.h"
#include "readings/table.h"

static bool blank(const char *p, int n)
{
    for (int i = 0; i < n; i++)
        if (p[i] != ' ')
            return false;
    return true;
}

static double field_value(const char *p, bool mmol)
{
    return mmol ? value_mmol(p, STAT_FIELD_LEN) : value_mg(p, STAT_FIELD_LEN);
}

// Takes the file's field when it is the better one (smaller MIN, larger MAX). A blank
// field is "no value" (no reading counted when it was made): the other side's stands.
static void merge_field(int pos, const char *file_hdr, bool mmol, bool want_smaller)
{
    const char *mine = header + pos, *theirs = file_hdr + pos;
    if (blank(theirs, STAT_FIELD_LEN))
        return;
    bool take = blank(mine, STAT_FIELD_LEN);
    if (!take) {
        double a = field_value(mine, mmol), b = field_value(theirs, mmol);
        take = want_smaller ? b < a : b > a;
    }
    if (take)
        memcpy(header + pos, theirs, STAT_FIELD_LEN);
}

void merge_stats(const char *file_hdr)
{
    bool mmol = header[HDR_UNITS] == 'M';
    merge_field(STAT_MAX_FIELD, file_hdr, mmol, false);
    merge_field(STAT_MIN_FIELD, file_hdr, mmol, true);

    unsigned count = 0;
    uint32_t total_mg = 0;
    double total_mmol = 0.0;
    for (int i = 0; i < num_recs; i++) {
        const char *rec = disp_buff + i * REC_LEN;
        if (!blank(rec + REC_FLAGS, REC_FLAGS_LEN))   // CHK, CON or INV
            continue;
        count++;
        if (rec[REC_VALUE] == 'H') {        // above the meter's range
            total_mg += HI_MG;
            total_mmol += HI_MMOL;
        } else if (mmol) {
            total_mmol += value_mmol(rec + REC_VALUE, REC_VALUE_MMOL);
        } else {
            total_mg += (uint32_t)value_mg(rec + REC_VALUE, REC_VALUE_MG);
        }
    }
    memset(header + STAT_AVG_FIELD, ' ', STAT_AVG_LEN);
    if (count == 0)                         // nothing counts: no average, left blank
        return;
    if (mmol)
        put_stat_mmol(STAT_MMOL_AVG, total_mmol / count);
    else
        put_stat_mg(STAT_MG_AVG, (long)(total_mg / count));
}
