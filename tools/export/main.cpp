// glymark-export: the readings of GLYMARK data files as CSV, JSON, Nightscout entries or
// a clinic's summary. It reads the files with the program's own code and writes nothing
// but its output.
#include <cstdio>

#include "export.h"

int main(int argc, char **argv)
{
    export_opts opts;
    std::string err;
    if (parse_args(argc, argv, &opts, &err) != EXIT_DONE) {
        fprintf(stderr, "%s: %s\n", PROG, err.c_str());
        return EXIT_USAGE;
    }
    if (opts.help || opts.version) {
        fputs(opts.help ? usage_text() : version_text(), stdout);
        return fflush(stdout) == 0 ? EXIT_DONE : EXIT_BAD_FILE;
    }

    // Read every file, choose and order the readings, make the text.
    export_data data;
    for (const char *path : opts.files)
        read_dat(path, &data);
    select_readings(opts, &data);
    std::string text = make_text(opts, &data);

    // Say what could not be taken, then write what could. When not one file could be
    // read there is nothing to write: an -o file keeps what it held.
    for (const std::string &note : data.notes)
        fprintf(stderr, "%s\n", note.c_str());
    if (data.files.empty()) {
        fprintf(stderr, "%s: no data file could be read; nothing written\n", PROG);
        return EXIT_BAD_FILE;
    }
    if (write_output(opts.out_path, text, &err) != 0) {
        fprintf(stderr, "%s: %s\n", PROG, err.c_str());
        return EXIT_BAD_FILE;
    }
    return data.status;
}
