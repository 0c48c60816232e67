// Which readings go out, and in which order.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "fields.h"

// Whether two readings have the same value as the duplicate test compares them: the
// units and the value text as the meter wrote it, blanks around it aside (so HI equals
// HI).
static bool same_value(const export_data &d, const reading &a, const reading &b)
{
    auto trimmed = [&](const reading &r, int *len) {
        bool mmol = d.files[(size_t)r.file].mmol;
        const char *v = r.vtext;
        int n = mmol ? REC_VALUE_MMOL : REC_VALUE_MG;
        while (n > 0 && *v == ' ')
            v++, n--;
        while (n > 0 && v[n - 1] == ' ')
            n--;
        *len = n;
        return v;
    };
    if (d.files[(size_t)a.file].mmol != d.files[(size_t)b.file].mmol)
        return false;
    int na, nb;
    const char *va = trimmed(a, &na), *vb = trimmed(b, &nb);
    return na == nb && memcmp(va, vb, (size_t)na) == 0;
}

// --days N: the readings of the N days up to the newest one's day, the newest reading
// being the newest that the flag rule keeps (else the newest). The readings are in time
// order: those before the first day go.
static void keep_last_days(const export_opts &o, export_data *d)
{
    std::vector<reading> &v = d->readings;
    const reading *newest = nullptr;
    for (size_t k = v.size(); k-- > 0 && !newest;)
        if (o.include_flagged || !v[k].flagged)
            newest = &v[k];
    if (!newest && !v.empty())
        newest = &v.back();
    if (!newest)
        return;
    key_parts p = parts_of(newest->key);
    int y, mo, dd;
    civil_from_days(days_from_civil(p.y, p.mo, p.d) - (o.days - 1), &y, &mo, &dd);
    char first[15];
    snprintf(first, sizeof first, "%04d%02d%02d000000", y, mo, dd);
    auto at = std::lower_bound(v.begin(), v.end(), first, [](const reading &r, const char *key) {
        return strcmp(r.key, key) < 0;
    });
    v.erase(v.begin(), at);
}

void select_readings(const export_opts &o, export_data *d)
{
    std::vector<reading> &kept = d->readings;
    // Keys compare as time tags do, by plain string comparison, their century first.
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const reading &r) {
        return (o.from[0] && strcmp(r.key, o.from) < 0) || (o.to[0] && strcmp(r.key, o.to) > 0);
    }), kept.end());
    // Readings of the same second: in the order of the files as given, and within a file
    // oldest first as well (a file keeps its newest record first).
    auto before = [](const reading &a, const reading &b) {
        int c = strcmp(a.key, b.key);
        if (c != 0)
            return c < 0;
        return a.file != b.file ? a.file < b.file : a.number > b.number;
    };
    // Files come oldest record first; given in time order they are in order already.
    if (!std::is_sorted(kept.begin(), kept.end(), before))
        std::sort(kept.begin(), kept.end(), before);
    // The readings kept are moved down in place: out[0..n) holds them.
    reading *out = kept.data();
    size_t n = 0, same_from = 0;    // first kept reading of the current second
    for (size_t k = 0; k < kept.size(); k++) {
        const reading r = kept[k];
        if (n > 0 && strcmp(out[n - 1].key, r.key) != 0)
            same_from = n;
        bool twin = false;
        for (size_t i = same_from; i < n && !twin; i++) {
            twin = same_value(*d, out[i], r);
            // A flagged twin does not hide a copy of the reading that counts.
            if (twin && !o.include_flagged && out[i].flagged && !r.flagged)
                out[i] = r;
        }
        if (!twin)
            out[n++] = r;
    }
    kept.resize(n);
    if (o.days > 0)
        keep_last_days(o, d);
    // The flag rule after the duplicates are gone, so that a flagged reading that two
    // files hold is counted once, for the file that keeps it.
    if (o.include_flagged)
        return;
    n = 0;
    for (const reading &r : d->readings) {
        if (r.flagged)
            d->files[(size_t)r.file].flagged_out++;
        else
            d->readings[n++] = r;
    }
    d->readings.resize(n);
}
