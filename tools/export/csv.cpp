// CSV (RFC 4180): a header row, one row per reading, CRLF line ends.
#include "fields.h"

// Writes each reading in the order of d.readings, building its row in one reused string that goes
// to out_put before the next begins. A reading's file number indexes d.files, tail and who alike,
// so both vectors must hold one entry per file, in file order.
void write_csv(const export_data &d, out_file *o)
{
    // The fields every row of a file shares, made once.
    std::vector<std::string> tail;
    for (const dat_file &f : d.files)
        tail.push_back(std::string(",") + units_name(f.mmol) + ",");
    std::vector<std::string> who;
    for (const dat_file &f : d.files)
        who.push_back("," + csv_field(patient_of(f)) + "," + csv_field(serial_of(f)) + "\r\n");

    out_put(o, "date_time,weekday,value,high,units,event,flags,note,patient,serial\r\n");
    std::string out;
    for (const reading &r : d.readings) {
        out.clear();
        const dat_file &f = d.files[(size_t)r.file];
        std::string flags;
        for (const std::string &fl : flags_of(r))
            flags += (flags.empty() ? "" : " ") + fl;
        out += iso_time(r.key);
        out += ',';
        out += csv_field(weekday_of(r));
        out += ',';
        out += value_text(r, f.mmol);
        // An empty value with true is a reading above the range; empty with false means no number
        // was read.
        out += r.high ? ",true" : ",false";
        out += tail[(size_t)r.file];
        out += csv_field(event_of(r));
        out += ',';
        out += csv_field(flags);
        out += ',';
        out += csv_field(note_of(r));
        out += who[(size_t)r.file];
        out_put(o, out);
    }
}
