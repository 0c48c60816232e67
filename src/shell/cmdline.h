// cmdline.h - glymark's command line: --help and --version, read before anything else
// is touched (terminal, ports, printer), so both work anywhere.
#pragma once

enum { CMD_RUN, CMD_HELP, CMD_VERSION, CMD_USAGE };

// What the arguments ask for: no argument CMD_RUN; --help or -h CMD_HELP; --version or
// -V CMD_VERSION; anything else CMD_USAGE, with *bad the first argument not taken.
int cmdline_action(int argc, char **argv, const char **bad);

const char *glymark_help_text(void);
const char *glymark_version_text(void);      // "glymark VERSION\n"
const char *glymark_usage_line(void);        // the synopsis, one line without '\n'
