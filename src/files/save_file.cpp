// save_file: the Save dialog. Asks for a name (the meter's date proposed after a
// download), asks before replacing a file, writes the header and the table, and reports
// a full disk or a failed write.
#include "files/datafile.h"

#include <cerrno>
#include <cstring>

#include "files/files_local.h"
#include "platform/dos/dosfile.h"
#include "platform/kit/kit.h"
#include "readings/table.h"
#include "ui/attrs.h"
#include "ui/box.h"

// Eight positions that refuse what DOS refuses in a name; the kit takes a blank anywhere.
static const char name_mask[] =
    "[\"*+,./:;>=<?\\|] [\"*+,./:;>=<?\\|] [\"*+,./:;>=<?\\|] [\"*+,./:;>=<?\\|]"
    " [\"*+,./:;>=<?\\|] [\"*+,./:;>=<?\\|] [\"*+,./:;>=<?\\|] [\"*+,./:;>=<?\\|]";

void propose_name(char *name)
{
    name[0] = 'G';
    name[1] = 'L';
    const char *d = header + HDR_DATE;      // three two-digit groups: 0-1, 3-4, 6-7
    name[2] = d[0] == ' ' ? '0' : d[0];
    name[3] = d[1];
    name[4] = d[3];
    name[5] = d[4];
    name[6] = d[6];
    name[7] = d[7];
}

enum { SAVED, NO_ROOM, WRITE_FAILED };

// Writes header and table to h and flushes them to the disk.
static int write_data(int h)
{
    long n = dos_write(h, header, HDR_TEXT);
    if (n != HDR_TEXT)
        return n < 0 ? WRITE_FAILED : NO_ROOM;
    // The table text up to its zero byte: the records, and the trailing part of a
    // record when the table came from a file that had one.
    long len = (long)strnlen(disp_buff, sizeof disp_buff - 1);
    n = dos_write(h, disp_buff, (size_t)len);
    if (n != len)
        return n < 0 ? WRITE_FAILED : NO_ROOM;
    if (dos_commit(h) != 0)
        return dos_errno == ENOSPC || dos_errno == EDQUOT ? NO_ROOM : WRITE_FAILED;
    return SAVED;
}

// The name loop. Returns the handle of the file to write (a new file; for a file that
// is replaced a temporary one beside it, named in tmp, or failing that the old file
// truncated) or 0 when nothing is saved. target: the name on disk for file_name.
static int choose_file(bool *replacing, char *tmp, char *target)
{
    for (;;) {
        if (file_name[0] == ' ')
            propose_name(file_name);
        file_name[8] = '\0';
        wtextattr(ATTR_FIELD);
        winpdef(5, 20, file_name, name_mask, 'U', ATTR_FIELD, 1, nullptr);
        setcursz(12, 13);
        int r = winpread();
        setcursz(32, 32);
        wtextattr(ATTR_SCREEN);
        // Brackets cannot be excluded in the mask and are no part of a DOS name.
        strchg(file_name, '[', '{');
        strchg(file_name, ']', '}');
        if (r == KIT_ESCAPE)
            return 0;
        strcpy(file_name + 8, ".DAT");
        strcpy(target, save_target());

        int h = dos_create_new(target);
        if (h > 0) {
            *replacing = false;
            return h;
        }
        if (dos_errno == EEXIST) {
            if (!msg_box(7, 19, 14, 61, ATTR_ERROR, false, {{1, "File Name already exists"},
                                         {3, "Press any key to overwrite file"},
                                         {4, "or Escape to cancel"}}))
                continue;
            // The old file stays as it is until the new one is complete: the data goes
            // to a temporary file beside it that replaces it only then.
            h = dos_create_temp(target, tmp);
            if (h > 0) {
                *replacing = true;
                return h;
            }
            // No temporary file beside it (the directory cannot be written): the file
            // itself is opened with truncation, as a plain overwrite does. When that
            // fails too (a read-only file, no regular file), nothing could be written:
            // the same question as for a new file that cannot be created, rather than
            // an end without a word that looks like a save.
            *replacing = false;
            if (dos_errno == EACCES || dos_errno == EPERM) {
                h = open_data(target, true);
                if (h > 0)
                    return h;
            }
        }
        if (!msg_box(7, 19, 14, 61, ATTR_ERROR, false, {{1, "Error Opening File"},
                                     {3, "Press any key to retry"},
                                     {4, "or Escape to cancel"}}))
            return 0;
    }
}

void save_file(void)
{
    if (buff_status == BUFF_EMPTY)
        return;
    remove_stale_tmp();
    char old_name[sizeof file_name];
    memcpy(old_name, file_name, sizeof file_name);

    wopen(4, 15, 20, 65, 0, ATTR_DIALOG, ATTR_DIALOG);
    wtitle("  Save Data to Disk File  ", 2, ATTR_DIALOG);
    wcenters(3, ATTR_DIALOG, "Enter file name");
    wcenters(8, ATTR_DIALOG, "Press 'Enter' to select");
    wcenters(9, ATTR_DIALOG, "or Escape to cancel");

    static char tmp[DOS_TMP_LEN];
    char target[sizeof file_name];
    bool replacing = false;
    int h = choose_file(&replacing, tmp, target);
    int result = WRITE_FAILED;
    if (h > 0) {
        handle = (int16_t)h;
        result = write_data(h);
        if (dos_close(h) != 0 && result == SAVED)
            result = dos_errno == ENOSPC || dos_errno == EDQUOT ? NO_ROOM : WRITE_FAILED;
        handle = 0;
        if (result == SAVED && replacing && dos_replace(tmp, target) != 0)
            result = WRITE_FAILED;
        if (result == SAVED) {
            buff_status = BUFF_SAVED;
            notes_changed = 0;               // the notes are in the file now
            remember_file(target);
        } else {
            // A replaced file keeps its old contents; a new one is removed.
            dos_unlink(replacing ? tmp : target);
            msg_box(7, 20, 14, 60, ATTR_ERROR, false, {{1, result == NO_ROOM ? "Error - No room left on disk"
                                                          : "Error - Unable to write data to disk"},
                                    {2, "Data has not been saved !"},
                                    {4, "Press any key to continue"}});
        }
    }
    // Unsaved, the data keeps the name of the file it came from (views and the next
    // save show that name), not one that was typed but holds nothing.
    if (result != SAVED)
        memcpy(file_name, old_name, sizeof file_name);
    wclose();
}
