// Which readings go out, and in which order.
#include <algorithm>
#include <cstring>

#include "fields.h"

// A reading's value as the duplicate test compares it: the units and the value text as
// the meter wrote it (so HI equals HI).
static std::string value_id(const export_data &d, const reading &r)
{
    bool mmol = d.files[(size_t)r.file].mmol;
    const char *v = r.rec + REC_VALUE;
    int n = mmol ? REC_VALUE_MMOL : REC_VALUE_MG;
    while (n > 0 && *v == ' ')
        v++, n--;
    while (n > 0 && v[n - 1] == ' ')
        n--;
    return std::string(mmol ? "M" : "G") + std::string(v, (size_t)n);
}

void select_readings(const export_opts &o, export_data *d)
{
    std::vector<reading> kept;
    for (const reading &r : d->readings) {
        // Keys compare as time tags do, by plain string comparison, their century first.
        if ((o.from[0] && strcmp(r.key, o.from) < 0) || (o.to[0] && strcmp(r.key, o.to) > 0))
            continue;
        kept.push_back(r);
    }
    // Readings of the same second: in the order of the files as given, and within a file
    // oldest first as well (a file keeps its newest record first).
    std::sort(kept.begin(), kept.end(), [](const reading &a, const reading &b) {
        int c = strcmp(a.key, b.key);
        if (c != 0)
            return c < 0;
        return a.file != b.file ? a.file < b.file : a.number > b.number;
    });
    d->readings.clear();
    size_t same_from = 0;           // first kept reading of the current second
    for (const reading &r : kept) {
        if (!d->readings.empty() && strcmp(d->readings.back().key, r.key) != 0)
            same_from = d->readings.size();
        bool twin = false;
        for (size_t i = same_from; i < d->readings.size() && !twin; i++) {
            twin = value_id(*d, d->readings[i]) == value_id(*d, r);
            // A flagged twin does not hide a copy of the reading that counts.
            if (twin && !o.include_flagged && d->readings[i].flagged && !r.flagged)
                d->readings[i] = r;
        }
        if (!twin)
            d->readings.push_back(r);
    }
    // The flag rule after the duplicates are gone, so that a flagged reading that two
    // files hold is counted once, for the file that keeps it.
    if (o.include_flagged)
        return;
    size_t n = 0;
    for (const reading &r : d->readings) {
        if (r.flagged)
            d->files[(size_t)r.file].flagged_out++;
        else
            d->readings[n++] = r;
    }
    d->readings.resize(n);
}
