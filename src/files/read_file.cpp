// read_file: lists the data files of the current directory, lets the user pick one and
// loads it; for an append (state 4) it reads only the header and the newest record's
// date and time and leaves the file open at its first record.
#include "files/datafile.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "files/files_local.h"
#include "platform/clock/clock.h"
#include "platform/dos/dosfile.h"
#include "platform/kit/kit.h"
#include "readings/table.h"
#include "ui/attrs.h"
#include "ui/box.h"

constexpr int MAX_NAMES = 160;              // 8 columns of 20
static char name_array[MAX_NAMES][9];       // base names, blank-padded, zero-ended
// Each entry's name as found on disk: lower.dat and LOWER.DAT both show as LOWER, and
// each entry must load its own file.
static char disk_name[MAX_NAMES][13];
static char read_disk[13];          // the file the table was last read from or saved
static char read_as[13];            // to, on disk, and the file_name it had then

// Menu values: 256 + entry number. The kit upper-cases a lower-case letter value, so
// plain numbers 97-122 would turn into 65-90 and two entries would share a value;
// values above 255 stay as they are. They also match no typed character, so typing
// does not jump to an entry: only the bar, Enter and the mouse choose.
constexpr int ITEM_BASE = 256;

// Fills the list from the directory; returns the number of entries.
static int list_files(void)
{
    remove_stale_tmp();
    memset(name_array, ' ', sizeof name_array);
    int count = 0, row = 1, col = 0;
    dos_find f;
    for (int r = dos_findfirst("*.DAT", &f); r == 0 && count < MAX_NAMES;
         r = dos_findnext(&f)) {
        char *entry = name_array[count];
        // DOS shows names in upper case; the file is found again whatever its case.
        for (int i = 0; i < 8 && f.name[i] && f.name[i] != '.'; i++)
            entry[i] = (char)toupper((unsigned char)f.name[i]);
        entry[8] = '\0';
        memcpy(disk_name[count], f.name, sizeof f.name);
        count++;
        wmenudef(row, col, ATTR_SCREEN, entry, ITEM_BASE + count, ATTR_HOT, nullptr);
        if (++row > 20) {
            row = 1;
            col += 10;
        }
    }
    return count;
}

// Blanks the status line (row 22) in the background colour.
static void blank_status(void)
{
    wcenters(22, ATTR_BLANK_BLUE, "                                                        ");
}

enum { READ_OK, OPEN_FAILED, READ_FAILED, BAD_FORMAT };

// The header, checked by its marks. Leaves `header` as read.
static int read_header(int h)
{
    long n = dos_read(h, header, HDR_TEXT);
    if (n != HDR_TEXT)
        return READ_FAILED;
    if (bad_mark(header))
        return BAD_FORMAT;
    blank_header_controls(header);
    header[HDR_SPARE] = '\0';
    return READ_OK;
}

// Append form: the newest record's date and time, the count from the file length, and
// the file left at its first record.
static int read_append_start(int h)
{
    long got = dos_read(h, time_buff, sizeof time_buff);
    if (got < 0)
        return READ_FAILED;
    blank_controls(time_buff, got);
    long len = dos_filelength(h);
    if (len < 0 || dos_seek(h, HDR_TEXT, SEEK_SET) != HDR_TEXT)
        return READ_FAILED;
    // Whole-number division as in the file format; 345 + 73n gives n. A count above the
    // capacity only has to read as a full file, so it is held at 251 and cannot wrap.
    long count = (len - FILE_COUNT_BASE) / REC_LEN;
    num_recs = (uint16_t)(count > MAX_RECS ? MAX_RECS + 1 : count < 0 ? 0 : count);
    return READ_OK;
}

// Normal form: the record part as one block into the table, at most the table's size;
// one that fills the whole table (no room for its zero byte) is refused.
static int read_records(int h)
{
    long n = dos_read(h, disp_buff, TABLE_SIZE);
    int count = load_records(disp_buff, n);
    if (count < 0)
        return READ_FAILED;
    num_recs = (uint16_t)count;
    return READ_OK;
}

const char *save_target(void)
{
    // A fresh download (state 1) came from no file, whatever its name is typed as.
    bool from_file = buff_has_file() && read_disk[0];
    return from_file && memcmp(file_name, read_as, sizeof read_as) == 0 ? read_disk
                                                                        : file_name;
}

void remember_file(const char *disk)
{
    snprintf(read_disk, sizeof read_disk, "%s", disk);
    memcpy(read_as, file_name, sizeof read_as);
}

void read_file(void)
{
    bool append = buff_status == BUFF_APPENDED;
    wopen(0, 0, 24, 79, 0, ATTR_SCREEN, ATTR_SCREEN);
    wtitle(append ? "  Append METER Data to Disk File  " : "  Read METER Data File  ", 2,
           ATTR_SCREEN);
    wcenters(22, ATTR_SCREEN, "Reading Disk Directory - Please Wait");
    handle = 0;

    if (list_files() == 0) {
        msg_box(8, 20, 14, 60, ATTR_ERROR, false, {{1, "No METER data files found"},
                                {3, "Press any key to continue"}});
        wclose();
        return;
    }
    wcenters(22, ATTR_SCREEN, "Select file name to read or Escape to cancel");
    int tag = wmenuget(ATTR_BAR, 0, 0);
    blank_status();
    wcenters(22, ATTR_SCREEN, "Reading file - please wait");
    if (tag <= ITEM_BASE || tag > ITEM_BASE + MAX_NAMES) {
        wclose();
        return;
    }
    int entry = tag - ITEM_BASE - 1;
    memcpy(file_name, name_array[entry], 8);
    strcpy(file_name + 8, ".DAT");

    int read_flag = READ_OK;
    int h = open_data(disk_name[entry], false);
    if (h <= 0) {
        read_flag = OPEN_FAILED;
    } else {
        read_flag = read_header(h);
        if (read_flag == READ_OK)
            read_flag = append ? read_append_start(h) : read_records(h);
        if (append && read_flag == READ_OK)
            handle = (int16_t)h;
        else
            dos_close(h);
    }

    if (read_flag == READ_OK) {
        remember_file(disk_name[entry]);
        blank_status();
        wcenters(22, ATTR_SCREEN, "Data file read complete");
        if (!buff_appended()) {
            buff_status = BUFF_READ;
            notes_changed = 0;               // the table is the file's
        }
        delay(1000);
        wclose();
        return;
    }
    handle = 0;
    static const char *const messages[] = {
        "", "Error - Unable to open file", "Error - Unable to read data from disk",
        "Error - Invalid file format"};
    msg_box(7, 21, 14, 59, ATTR_ERROR, false, {{1, messages[read_flag]}, {4, "Press any key to continue"}});
    wclose();
}
