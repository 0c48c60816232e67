// The last word on stderr when the program is ended by Ctrl-C, SIGTERM or a hang-up:
// readings that exist only in memory are lost then, and the user should know which and
// that the meter still holds them; notes typed on a file's readings are lost too. Runs
// in a signal handler: no formatted output, no allocation, only write().
#include "shell/shell.h"

#include <poll.h>
#include <unistd.h>

#include "files/datafile.h"
#include "platform/term/term.h"
#include "readings/table.h"

namespace {

struct Note {
    char *out;
    int cap, len;
    void put(const char *s)
    {
        while (*s && len < cap - 1)
            out[len++] = *s++;
        out[len] = '\0';
    }
    void put_num(unsigned n)
    {
        char digits[12];
        int k = 0;
        do {
            digits[k++] = (char)('0' + n % 10);
            n /= 10;
        } while (n);
        while (k > 0 && len < cap - 1)
            out[len++] = digits[--k];
        out[len] = '\0';
    }
    // "N downloaded readings were not saved ...", or "N readings appended to FILE
    // were ..."; "reading was" for one.
    void put_lost(unsigned n, const char *what, bool appended)
    {
        put_num(n);
        put(" ");
        put(what);
        put(n == 1 ? "reading" : "readings");
        if (appended) {
            put(" appended to ");
            put_file_name();
        }
        put(n == 1 ? " was not saved; the METER still holds it\n"
                   : " were not saved; the METER still holds them\n");
    }
    // file_name without the blanks that pad its base name.
    void put_file_name(void)
    {
        for (int i = 0; i < 12 && file_name[i]; i++)
            if (file_name[i] != ' ' && len < cap - 1)
                out[len++] = file_name[i];
        out[len] = '\0';
    }
};

}  // namespace

int quit_note_text(char *out, int cap)
{
    if (cap <= 0)
        return 0;
    Note n{out, cap, 0};
    out[0] = '\0';
    bool appended = (buff_status == BUFF_APPENDED && append_recs > 0) ||
                    buff_status == BUFF_APPENDED_CUT;
    if (appended) {
        n.put("glymark: ");
        n.put_lost(append_recs, "", true);
    } else if ((buff_status == BUFF_DOWNLOADED || buff_status == BUFF_APPENDED) && num_recs > 0) {
        // State 4 without merged readings: an append that did not take place, so the
        // table is the download.
        n.put("glymark: ");
        n.put_lost(num_recs, "downloaded ", false);
    } else {
        // A saved or read table keeps its readings on disk; notes typed since are not.
        if (notes_unsaved()) {
            n.put("glymark: notes typed on the readings of ");
            n.put_file_name();
            n.put(" were not saved\n");
        }
        if (buff_status == BUFF_SAVED && clear_flag == 1)
            n.put("glymark: METER data has been appended to a disk file; clear the METER "
                  "memory to prevent duplicate data\n");
    }
    return n.len;
}

// Written in one call; after a hang-up only when stderr can take it at once.
static void quit_note(bool hang_up)
{
    char text[256];
    int len = quit_note_text(text, sizeof text);
    if (len == 0)
        return;
    if (hang_up) {
        struct pollfd p = {STDERR_FILENO, POLLOUT, 0};
        if (poll(&p, 1, 0) != 1 || !(p.revents & POLLOUT))
            return;
        if (write(STDERR_FILENO, text, (size_t)len) < 0) { /* nobody to tell */ }
        return;
    }
    for (int done = 0; done < len;) {
        ssize_t w = write(STDERR_FILENO, text + done, (size_t)(len - done));
        if (w <= 0)
            return;
        done += (int)w;
    }
}

void install_quit_note(void)
{
    term_at_quit(quit_note);
}
