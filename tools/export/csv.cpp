// CSV (RFC 4180): a header row, one row per reading, CRLF line ends.
#include "fields.h"

std::string to_csv(const export_data &d)
{
    std::string out = "date_time,weekday,value,high,units,event,flags,note,patient,serial\r\n";
    for (const reading &r : d.readings) {
        const dat_file &f = d.files[(size_t)r.file];
        std::string flags;
        for (const std::string &fl : flags_of(r))
            flags += (flags.empty() ? "" : " ") + fl;
        out += iso_time(r.key) + ',' + csv_field(weekday_of(r)) + ',' + value_text(r, f.mmol) +
               ',' + (r.high ? "true" : "false") + ',' + units_name(f.mmol) + ',' +
               csv_field(event_of(r)) + ',' + csv_field(flags) + ',' + csv_field(note_of(r)) +
               ',' + csv_field(patient_of(f)) + ',' + csv_field(serial_of(f)) + "\r\n";
    }
    return out;
}
