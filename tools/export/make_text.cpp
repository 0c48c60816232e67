// The format asked for, into an output or as a text.
#include "export.h"

// Anything without a case of its own becomes CSV, so main sends FMT_REPORT and FMT_XLSX to their
// own writers before it gets here. d is not const because write_nightscout adds a note to it on
// the readings it leaves out.
void write_format(const export_opts &o, export_data *d, out_file *out)
{
    switch (o.format) {
    case FMT_JSON:       write_json(*d, out); break;
    case FMT_NIGHTSCOUT: write_nightscout(o, d, out); break;
    case FMT_SUMMARY:    write_summary(o, *d, out); break;
    default:             write_csv(*d, out); break;
    }
}

// What a writer puts, collected.
template <typename F> static std::string collected(F write)
{
    out_file o;
    // With collect set, flush_text neither writes nor clears the text, so it stays whole in o.text
    // and no out_open or out_close is needed.
    o.collect = true;
    write(&o);
    return o.text;
}

std::string to_csv(const export_data &d)
{
    return collected([&](out_file *o) { write_csv(d, o); });
}

std::string to_json(const export_data &d)
{
    return collected([&](out_file *o) { write_json(d, o); });
}

std::string to_nightscout(const export_opts &o, export_data *d)
{
    return collected([&](out_file *out) { write_nightscout(o, d, out); });
}

std::string to_summary(const export_opts &o, const export_data &d)
{
    return collected([&](out_file *out) { write_summary(o, d, out); });
}

std::string make_text(const export_opts &o, export_data *d)
{
    return collected([&](out_file *out) { write_format(o, d, out); });
}
