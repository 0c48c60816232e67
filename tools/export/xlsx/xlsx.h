// xlsx.h - the workbook: a sheet of the readings with real types, a sheet of the
// summary figures.
#pragma once
#include <string>

#include "export.h"

// Writes the workbook of d's readings into out. Returns 0, or -1 with the reason in err.
int write_xlsx(const export_opts &o, const export_data &d, out_file *out, std::string *err);
