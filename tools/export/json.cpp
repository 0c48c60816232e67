// JSON: one object, the header fields of each file and the array of readings.
#include "fields.h"

#include <cstring>


// The header's download date and time as a reading key, through the time tag of a
// record-like copy of them; "" when they are no real date and time.
static std::string download_time(const dat_file &f)
{
    char stamp[REC_STAMP_LEN];
    memset(stamp, ' ', sizeof stamp);
    memcpy(stamp + REC_DATE, f.hdr + HDR_DATE, HDR_DATE_LEN);
    memcpy(stamp + REC_TIME, f.hdr + HDR_TIME, HDR_TIME_LEN);
    char key[15];
    if (!key_of(stamp, f.date_flag, key))
        return "";
    return iso_time(key);
}

static std::string file_object(const dat_file &f)
{
    std::string when = download_time(f);
    return "{\"file\": " + json_string(utf8_clean(f.path)) +
           ", \"patient\": " + json_string(patient_of(f)) +
           ", \"serial\": " + json_string(serial_of(f)) +
           ", \"units\": " + json_string(units_name(f.mmol)) +
           ", \"downloaded\": " + (when.empty() ? "null" : json_string(when)) +
           ", \"chk_min\": " + json_string(chk_of(f, HDR_CHK_MIN)) +
           ", \"chk_max\": " + json_string(chk_of(f, HDR_CHK_MAX)) +
           ", \"date_order\": " + (f.date_flag == '.' ? "\"day-first\"" : "\"month-first\"") +
           ", \"clock\": " + (f.clock12 ? "\"12-hour\"" : "\"24-hour\"") + "}";
}

static std::string reading_object(const export_data &d, const reading &r)
{
    const dat_file &f = d.files[(size_t)r.file];
    std::string value = value_text(r, f.mmol), flags;
    for (const std::string &fl : flags_of(r))
        flags += (flags.empty() ? "" : ", ") + json_string(fl);
    return "{\"date_time\": " + json_string(iso_time(r.key)) +
           ", \"weekday\": " + json_string(weekday_of(r)) +
           ", \"value\": " + (value.empty() ? "null" : value) +
           ", \"high\": " + (r.high ? "true" : "false") +
           ", \"units\": " + json_string(units_name(f.mmol)) +
           ", \"event\": " + json_string(event_of(r)) +
           ", \"flags\": [" + flags + "]" +
           ", \"note\": " + json_string(note_of(r)) +
           ", \"patient\": " + json_string(patient_of(f)) +
           ", \"serial\": " + json_string(serial_of(f)) + "}";
}

void write_json(const export_data &d, out_file *o)
{
    // "[" items, one a line, "]", indented under a key.
    out_put(o, "{\n  \"files\": ");
    for (size_t i = 0; i < d.files.size(); i++)
        out_put(o, (i ? ",\n    " : "[\n    ") + file_object(d.files[i]));
    out_put(o, d.files.empty() ? "[]" : "\n  ]");
    out_put(o, ",\n  \"readings\": ");
    for (size_t i = 0; i < d.readings.size(); i++)
        out_put(o, (i ? ",\n    " : "[\n    ") + reading_object(d, d.readings[i]));
    out_put(o, d.readings.empty() ? "[]" : "\n  ]");
    out_put(o, "\n}\n");
}
