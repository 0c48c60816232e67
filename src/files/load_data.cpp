// The part of loading a data file that needs no dialog: the header's recognition marks
// and the records part made into table text. read_file and glymark-export share it.
#include "files/datafile.h"
#include "files/files_local.h"

const file_mark *bad_mark(const char *hdr)
{
    for (const file_mark &m : FILE_MARKS)
        if (hdr[m.pos] != m.ch)
            return &m;
    return nullptr;
}

// Where the header's lines end: CR at each of these, LF after it.
static const int HDR_CR[] = {70, 142, 203, 205, 270, 343};

void blank_header_controls(char *hdr)
{
    for (int i = 0; i < HDR_TEXT; i++) {
        unsigned char c = (unsigned char)hdr[i];
        if (c >= 0x20 && c != 0x7F)
            continue;
        bool layout = false;
        for (int cr : HDR_CR)
            layout = layout || (i == cr && c == '\r') || (i == cr + 1 && c == '\n');
        if (!layout)
            hdr[i] = ' ';
    }
}

int load_records(char *recs, long n)
{
    if (n < 0 || n >= TABLE_SIZE)
        return -1;
    // A file copied through DOS tools may end in one end-of-file mark: it ends the file.
    if (n > 0 && recs[n - 1] == 0x1A)
        n--;
    // The table's text ends at its first zero byte, and control bytes of someone else's
    // file would reach the screen and the printer as commands.
    blank_controls(recs, n);
    recs[n] = '\0';                        // a trailing partial record stays as text
    return (int)(n / REC_LEN);
}
