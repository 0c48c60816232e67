// Control bytes in records read from a file.
#include "files/files_local.h"

#include "readings/layout.h"

void blank_controls(char *p, long n)
{
    // The program writes none but each record's CR LF: a zero byte would cut the table's
    // text short, and an escape or bell from someone else's file would reach the screen
    // and the printer as a command.
    for (long i = 0; i < n; i++) {
        unsigned char c = (unsigned char)p[i];
        if (c >= 0x20 && c != 0x7F)
            continue;
        long col = i % REC_LEN;
        if ((col == REC_CRLF && c == '\r') || (col == REC_CRLF + 1 && c == '\n'))
            continue;
        p[i] = ' ';
    }
}
