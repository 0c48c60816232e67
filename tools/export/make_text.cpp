// The format asked for.
#include "export.h"

std::string make_text(const export_opts &o, export_data *d)
{
    switch (o.format) {
    case FMT_JSON:       return to_json(*d);
    case FMT_NIGHTSCOUT: return to_nightscout(o, d);
    case FMT_SUMMARY:    return to_summary(o, *d);
    default:             return to_csv(*d);
    }
}
