// glymark's command line: the program itself takes no options; --help and --version
// answer without a terminal.
#include "shell/cmdline.h"

#include <cstring>

// Sorts the arguments into one action code and supplies the fixed texts that go with it. main
// calls cmdline_action first: help or version text goes to stdout, the usage line goes to stderr
// with the argument left in *bad, and CMD_RUN goes on to start the terminal. Nothing here prints
// or keeps state, so output and exit status stay with main.
int cmdline_action(int argc, char **argv, const char **bad)
{
    *bad = nullptr;
    // Also covers argc 0, so argv[1] is read only when it exists.
    if (argc <= 1)
        return CMD_RUN;
    const char *a = argv[1];
    // -h and -V as well: the short forms glymark-export and metersim take.
    int action = !strcmp(a, "--help") || !strcmp(a, "-h")          ? CMD_HELP
               : !strcmp(a, "--version") || !strcmp(a, "-V")       ? CMD_VERSION
                                                                     : CMD_USAGE;
    // The first argument is judged before the count: "x --help" blames x, and so does "--help x"
    // below.
    if (action == CMD_USAGE)
        *bad = a;
    else if (argc > 2) {             // nothing may follow: a typo is not to be ignored
        *bad = argv[2];
        // Overrides the help or version already matched, so main prints neither and returns 2.
        action = CMD_USAGE;
    }
    return action;
}

const char *glymark_usage_line(void)
{
    // No newline, because main sets this inside its own message and ends the line there.
    return "usage: glymark [--help | --version]";
}

const char *glymark_version_text(void)
{
    // Joined by literal concatenation, so GLYMARK_VERSION must expand to a string literal.
    return "glymark " GLYMARK_VERSION "\n";
}

const char *glymark_help_text(void)
{
    // Written with fputs, not as a format, so a percent sign here needs no doubling.
    return "Usage: glymark [--help | --version]\n"
           "Shows the settings and clock of a serial-port blood-glucose meter of the METER\n"
           "family, downloads its readings, shows, prints and plots them, and keeps them\n"
           "in data files (*.DAT) in the current directory. Full screen, in a terminal of\n"
           "at least 80 x 25; started without arguments.\n"
           "\n"
           "  -h, --help      show this help and exit\n"
           "  -V, --version   show the version and exit\n"
           "\n"
           "Environment:\n"
           "  GLYMARK_PORTS     serial devices offered as COM 1 ... COM 4, colon-separated\n"
           "                    (default: the serial ports found, USB adapters first)\n"
           "  GLYMARK_PRINTER   a CUPS queue ('' the default destination), a printer device\n"
           "                    such as /dev/usb/lp0, or file:PATH (appended to)\n"
           "  GLYMARK_GRAPHICS  the plot's display: sixel, kitty, x11, png:PATH or none\n"
           "  GLYMARK_TRACE     FILE: every serial byte sent and received is appended, with\n"
           "                    timestamps (mode 0600; it holds the readings)\n"
           "  XDG_CONFIG_HOME   the patient name is kept in $XDG_CONFIG_HOME/glymark/patient\n"
           "                    (default ~/.config/glymark/patient)\n"
           "\n"
           "To open a serial port you must be in its group: on Debian\n"
           "'sudo adduser $USER dialout', then log in again.\n"
           "\n"
           "Exit status: 0 (also when there is no terminal to use or the program is ended\n"
           "by a signal); 1 this help or the version could not be written; 2 bad usage.\n"
           "See glymark(1).\n";
}
