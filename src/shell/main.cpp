// glymark - the program's entry point: a terminal around the program's life.
#include <cstdio>

#include "platform/console.h"
#include "platform/printer.h"
#include "shell/shell.h"

int main(void)
{
    if (!term_start()) {                       // no terminal to draw on
        fputs("glymark: a terminal is needed (run it in a terminal window)\n", stderr);
        return 0;
    }
    printer_start();                           // GLYMARK_PRINTER, or the search
    glymark_main();
    term_stop();
    return 0;
}
