// append_data: the data menu's Append. Merges the fresh download with a chosen data file:
// the readings newer than the file's newest go in front of the stored ones, as many as
// the file has room for (the oldest first), and the statistics cover both.
#include "files/datafile.h"

#include <cstring>

#include "files/files_local.h"
#include "platform/clock/clock.h"
#include "platform/dos/dosfile.h"
#include "platform/kit/kit.h"
#include "readings/dump.h"
#include "readings/table.h"
#include "ui/attrs.h"
#include "ui/box.h"
#include "ui/mschar.h"

static char header_save[HDR_SIZE];                   // the download's header

static void close_file(void)
{
    if (handle > 0)
        dos_close(handle);
    handle = 0;
}

// Number of downloaded records (0 .. recs-1) newer than the file's newest reading.
static int find_new(int recs, int file_recs)
{
    // A file without records has no newest reading: everything downloaded is new.
    // (time_buff would hold nothing read from this file.)
    if (file_recs == 0)
        return recs;
    char start_time[13];
    time_tag(time_buff, header[HDR_DATE_FLAG]);
    memcpy(start_time, rec_time, sizeof start_time);
    for (int i = recs - 1; i >= 0; i--) {
        time_tag(disp_buff + i * REC_LEN, header_save[HDR_DATE_FLAG]);
        if (strcmp(start_time, rec_time) < 0)     // a reading of the same second is not new
            return i + 1;
    }
    return 0;
}

static bool config_matches(void)
{
    return memcmp(header + HDR_UNITS_TEXT, header_save + HDR_UNITS_TEXT, HDR_UNITS_SAME) == 0 &&
           header[HDR_DATE_FLAG] == header_save[HDR_DATE_FLAG] &&
           header[HDR_TIME_FLAG] == header_save[HDR_TIME_FLAG];
}

// The merge proper, under the processing window. False when the stored records could not
// be read whole: then the table still holds the download untouched.
static bool merge(int kept, int shift, int file_recs)
{
    wopen(5, 17, 16, 62, 0, ATTR_DIALOG, ATTR_DIALOG);
    wtitle("  Append METER Data  ", 2, ATTR_DIALOG);
    wcenters(3, ATTR_DIALOG, "Processing Disk File");
    wcenters(5, ATTR_DIALOG, "Please Wait");

    static char stored[MAX_RECS * REC_LEN];          // the file's records, read whole
    // The stored records are read aside first, so a read that fails or comes up short
    // leaves the download as it was instead of a table that is half file, half download.
    long want = (long)file_recs * REC_LEN;
    if (dos_read(handle, stored, (size_t)want) != want) {
        msg_box(7, 21, 14, 59, ATTR_ERROR, false, {{1, "Error - Unable to read data from disk"},
                                {4, "Press any key to continue"}});
        wclose();
        return false;
    }
    blank_controls(stored, want);                 // so that a save writes back all of it
    if (shift > 0) {
        memmove(disp_buff, disp_buff + shift * REC_LEN, (size_t)kept * REC_LEN);
        buff_status = BUFF_APPENDED_CUT;
    }
    memcpy(disp_buff + kept * REC_LEN, stored, (size_t)want);
    num_recs = (uint16_t)(kept + file_recs);
    disp_buff[num_recs * REC_LEN] = '\0';
    append_recs = (uint16_t)kept;

    char file_hdr[HDR_SIZE];
    memcpy(file_hdr, header, sizeof file_hdr);
    memcpy(header, header_save, sizeof header);
    merge_stats(file_hdr);
    memcpy(header_save, header, sizeof header_save);

    wcenters(5, ATTR_DIALOG, "Processing Complete");
    wgotoxy(7, 4);
    wprintf("%d new readings have been appended", kept);
    delay(4000);
    wclose();
    return true;
}

void append_data(void)
{
    buff_status = BUFF_APPENDED;
    append_recs = 0;
    int download_recs = num_recs;
    memcpy(header_save, header, sizeof header_save);

    read_file();

    bool refused = false;
    if (download_recs == 0) {
        msg_box(5, 19, 15, 61, ATTR_ERROR, false, {{1, "Error - No readings were"},
                                {2, "received from the METER"},
                                {7, "Press any key to continue"}});
        close_file();
        num_recs = 0;
        buff_status = BUFF_DOWNLOADED;
    } else if (handle > 0) {
        // The table still holds the download: num_recs counts it again at once (not
        // the file's records), so that it is right for whoever looks during the boxes.
        int file_recs = num_recs;
        num_recs = (uint16_t)download_recs;
        int avail_recs = MAX_RECS - file_recs;
        int start_rec = 0;
        if (!config_matches()) {
            msg_box(5, 19, 15, 61, ATTR_ERROR, false, {{1, "Error - METER configuration"},
                                    {2, "parameters do not match those"},
                                    {3, "saved in data file"},
                                    {7, "Press any key to continue"}});
            refused = true;
        } else if (avail_recs <= 0) {
            msg_box(5, 19, 15, 61, ATTR_ERROR, false, {{1, "Disk File Full - Unable"},
                                    {2, "to append any more readings"},
                                    {6, "Press any key to continue"}});
            refused = true;
        } else if ((start_rec = find_new(download_recs, file_recs)) == 0) {
            msg_box(5, 19, 15, 61, ATTR_ERROR, false, {{1, "Error - No new reading were"},
                                    {2, "received from the METER"},
                                    {6, "Press any key to continue"}});
            refused = true;
        }
        int kept = start_rec, shift = 0;
        if (!refused && avail_recs < kept) {
            wopen(5, 15, 16, 65, 0, ATTR_ERROR, ATTR_ERROR);
            wcenters(1, ATTR_ERROR, "WARNING");
            wtextattr(ATTR_ERROR);
            wgotoxy(3, 7);
            wprintf("%d new readings were received from", kept);
            wcenters(4, ATTR_ERROR, "METER, but disk file has room for");
            wgotoxy(5, 16);
            wprintf("only %d readings", avail_recs);
            wcenters(7, ATTR_ERROR, "Press any key to save the oldest readings");
            wcenters(8, ATTR_ERROR, "or Escape to cancel");
            unsigned char c = mschar();
            wclose();
            if (c == 0)
                refused = true;
            shift = kept - avail_recs;      // the newest ones stay in the meter
            kept = avail_recs;
        }
        if (!refused) {
            if (merge(kept, shift, file_recs)) {
                close_file();
                if (buff_status == BUFF_APPENDED)
                    clear_flag = 1;
            } else {
                refused = true;
            }
        }
    }
    if (refused) {
        num_recs = (uint16_t)download_recs;
        buff_status = BUFF_DOWNLOADED;
        close_file();
    }
    memcpy(header, header_save, sizeof header);
}
