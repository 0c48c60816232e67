// glymark - the program's entry point: a terminal around the program's life.
#include <cstdio>

#include "platform/term/term.h"
#include "platform/printer/printer.h"
#include "platform/serial/serial.h"
#include "shell/shell.h"

int main(void)
{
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
