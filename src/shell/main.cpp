// glymark - the program's entry point: a terminal around the program's life.
#include <cstdio>

#include "platform/term/term.h"
#include "platform/printer/printer.h"
#include "platform/serial/serial.h"
#include "shell/cmdline.h"
#include "shell/shell.h"

int main(int argc, char **argv)
{
    const char *bad;
    int action = cmdline_action(argc, argv, &bad);
    if (action == CMD_HELP || action == CMD_VERSION) {
        fputs(action == CMD_HELP ? glymark_help_text() : glymark_version_text(), stdout);
        return fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
    }
    if (action == CMD_USAGE) {
        fprintf(stderr, "glymark: unexpected argument '%s'; %s\n", bad, glymark_usage_line());
        return 2;
    }
    serial_trace_start();                      // GLYMARK_TRACE; refusals go to stderr
    if (!term_start()) {                       // no terminal to draw on
        fprintf(stderr, "glymark: %s\n", term_start_error());
        return 0;
    }
    printer_start();                           // GLYMARK_PRINTER, or the search
    install_quit_note();
    glymark_main();
    term_stop();
    return 0;
}
