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

int load_records(char *recs, long n)
{
    if (n < 0 || n >= TABLE_SIZE)
        return -1;
    // The table's text ends at its first zero byte: a zero inside a record would cut off
    // everything after it when the table is saved again.
    blank_zeros(recs, n);
    recs[n] = '\0';                        // a trailing partial record stays as text
    return (int)(n / REC_LEN);
}
