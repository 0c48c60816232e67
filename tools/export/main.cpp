// glymark-export: the readings of GLYMARK data files as CSV, JSON, Nightscout entries, a
// clinic's summary, a printable report or a workbook. It reads the files with the
// program's own code and writes nothing but its output.
#include <cstdio>

#include "export.h"
#include "temp_files.h"
#include "report/report.h"
#include "same_file.h"
#include "xlsx/xlsx.h"

int main(int argc, char **argv)
{
    export_opts opts;
    std::string err;
    if (parse_args(argc, argv, &opts, &err) != EXIT_DONE) {
        fprintf(stderr, "%s: %s\n", PROG, term_safe(err).c_str());
        return EXIT_USAGE;
    }
    if (opts.help || opts.version) {
        fputs(opts.help ? usage_text() : version_text(), stdout);
        return fflush(stdout) == 0 ? EXIT_DONE : EXIT_BAD_FILE;
    }

    // An output that is one of the data files would write over what is being read.
    if (output_is_input(opts, &err) != 0) {
        fprintf(stderr, "%s: %s\n", PROG, term_safe(err).c_str());
        return EXIT_USAGE;
    }

    // Read every file and choose and order the readings: one copy of each, in place.
    export_data data;
    reserve_readings(opts.files, &data);
    for (const char *path : opts.files)
        read_dat(path, &data);
    select_readings(opts, &data);

    // Say what could not be taken. When not one file could be read there is nothing to
    // write: an output file keeps what it held.
    for (const std::string &note : data.notes)
        fprintf(stderr, "%s\n", note.c_str());
    if (data.files.empty()) {
        fprintf(stderr, "%s: no data file could be read; nothing written\n", PROG);
        return EXIT_BAD_FILE;
    }
    // Then write it as it is made; a signal meanwhile leaves no temporary file.
    temp_files_guard();
    out_file out;
    size_t noted = data.notes.size();
    int r = out_open(opts.out_path, &out, &err);
    if (r == 0) {
        if (opts.format == FMT_REPORT)
            r = write_report(opts, data, &out, &err);
        else if (opts.format == FMT_XLSX)
            r = write_xlsx(opts, data, &out, &err);
        else
            write_format(opts, &data, &out);
        if (r == 0)
            r = out_close(&out, &err);
        else
            out_abort(&out);
    }
    for (size_t i = noted; i < data.notes.size(); i++)
        fprintf(stderr, "%s\n", data.notes[i].c_str());
    if (r != 0) {
        fprintf(stderr, "%s: %s\n", PROG, term_safe(err).c_str());
        return EXIT_BAD_FILE;
    }
    return data.status;
}
