// Nightscout entries of type mbg (a meter reading), ready for a POST to a site's
// entries API: mg/dL, milliseconds since the epoch, ISO 8601 with the UTC offset.
#include <cstdio>
#include <ctime>

#include "fields.h"

// Seconds since the epoch of a key and the offset from UTC (minutes) used: the given one,
// or the local time zone's at that time. iso: the local time the instant is written as
// (the key's own, except for a time that the change to summer time skipped, which
// becomes the one the zone gives that instant).
static long long epoch_of(const export_opts &o, const char *key, int *offset,
                          std::string *iso)
{
    key_parts p = parts_of(key);
    *iso = iso_time(key);
    if (o.utc_offset_set) {
        *offset = o.utc_offset;
        return (long long)days_from_civil(p.y, p.mo, p.d) * 86400 + p.h * 3600 + p.mi * 60 +
               p.s - o.utc_offset * 60LL;
    }
    struct tm tm = {};
    tm.tm_year = p.y - 1900;
    tm.tm_mon = p.mo - 1;
    tm.tm_mday = p.d;
    tm.tm_hour = p.h;
    tm.tm_min = p.mi;
    tm.tm_sec = p.s;
    tm.tm_isdst = -1;                   // the zone's rules decide summer time
    time_t t = mktime(&tm);
    *offset = (int)(tm.tm_gmtoff / 60);
    if (tm.tm_hour != p.h || tm.tm_min != p.mi || tm.tm_mday != p.d) {
        char s[64];
        snprintf(s, sizeof s, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900,
                 tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
        *iso = s;
    }
    return (long long)t;
}

static std::string offset_text(int minutes)
{
    char s[8];
    int a = minutes < 0 ? -minutes : minutes;
    snprintf(s, sizeof s, "%c%02d:%02d", minutes < 0 ? '-' : '+', a / 60 % 100, a % 60);
    return s;
}

void write_nightscout(const export_opts &o, export_data *d, out_file *out)
{
    size_t entries = 0;
    int high = 0, no_number = 0;
    out_put(out, "[");
    for (const reading &r : d->readings) {
        if (!r.has_value) {             // an entry needs a number
            (r.high ? high : no_number)++;
            continue;
        }
        const dat_file &f = d->files[(size_t)r.file];
        int mg = f.mmol ? mmol_tenths_to_mg(r.value) : r.value;
        int offset;
        std::string iso;
        long long t = epoch_of(o, r.key, &offset, &iso);
        iso += offset_text(offset);
        out_put(out, std::string(entries++ ? ",\n  " : "\n  ") +
                     "{\"type\": \"mbg\", \"mbg\": " + std::to_string(mg) +
                     ", \"date\": " + std::to_string(t * 1000) +
                     ", \"dateString\": " + json_string(iso) +
                     ", \"device\": " + json_string("GLYMARK " + serial_of(f)) + "}");
    }
    if (high > 0)
        d->notes.push_back(std::string(PROG) + ": " + std::to_string(high) +
                           (high == 1 ? " HI reading" : " HI readings") +
                           " left out: above the meter's range, no number to send");
    if (no_number > 0)
        d->notes.push_back(std::string(PROG) + ": " + std::to_string(no_number) +
                           (no_number == 1 ? " reading" : " readings") +
                           " without a number in the value left out");
    out_put(out, entries == 0 ? "]\n" : "\n]\n");
}
