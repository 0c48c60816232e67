// The real terminal: vram drawn through ncursesw, keys and mouse read from the tty.
//
// Output goes through ncurses (it sends only the cells that changed); input is read
// by hand from fd 0 with poll(), so the Escape timeout, the mouse reports and every
// wait's deadline are ours. The terminal is put back on every way out: term_stop, exit,
// and, through the signal path of signals.cpp, the ending signals and the fatal ones.
#define NCURSES_WIDECHAR 1
#include <curses.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/term/term.h"
#include "platform/term/caps.h"
#include "platform/term/colors.h"
#include "platform/term/keys.h"
#include "platform/term/signals.h"

namespace {

bool active;                         // between term_start and term_stop
struct termios tty_found;            // tty modes at start, put back at the end
KeyDecoder dec;
uint64_t last_byte_ms;               // when the last input byte was read
bool too_small;                      // terminal below 80 x 25: notice shown, input held
int term_rows, term_cols;
int ncolors;                         // colours of the terminal (0: none)
Cell shown[SCR_ROWS][SCR_COLS];              // what the terminal shows now
bool shown_valid;
int shown_shape = -1;                // DECSCUSR style last sent
bool has_decscusr;
unsigned resizes;                    // size changes seen
int watch_fd = -1;                   // a further fd that ends a wait (the X connection)
// Bytes read on the side (with the answers to a query) that belong to the keys.
unsigned char side_in[512];
int side_len;

// Sent on every way out; made at start and handed to the signal path, which only
// write()s it.
char restore_seq[SIG_RESTORE_MAX];
int restore_len;

const char *start_error = "";        // why term_start said no

void put_raw(const char *s, size_t n) { sig_write_all(s, n); }

void put_raw(const char *s) { put_raw(s, strlen(s)); }

void add_cap(const char *name)
{
    const char *s = tigetstr(name);
    if (!s || s == (const char *)-1) return;
    size_t n = strlen(s);
    if (restore_len + n >= sizeof restore_seq) return;
    memcpy(restore_seq + restore_len, s, n);
    restore_len += (int)n;
}

void add_text(const char *s)
{
    size_t n = strlen(s);
    if (restore_len + n >= sizeof restore_seq) return;
    memcpy(restore_seq + restore_len, s, n);
    restore_len += (int)n;
}

bool has_cap(const char *name)
{
    const char *s = tigetstr(name);
    return s && s != (const char *)-1;
}

void put_cap(const char *name)
{
    if (has_cap(name)) put_raw(tigetstr(name));
}

// The alternate screen is cleared (attributes off first) before it is left: after a
// resize some terminals (tmux among them) carry rows of it over into their own screen
// when it is left, and rows of blanks carry nothing. Only done where there is an
// alternate screen, or the user's own screen would be cleared.
void add_clear_alternate()
{
    if (has_cap("rmcup")) add_cap("clear");
}

// Mouse off, cursor shape back to the terminal's own, attributes off, the alternate
// screen cleared, cursor shown, alternate screen left.
void build_restore_seq()
{
    restore_len = 0;
    add_text("\033[?1006l\033[?1000l");
    if (has_decscusr) add_text("\033[0 q");
    add_cap("sgr0");
    add_clear_alternate();
    add_cap("cnorm");
    add_cap("rmcup");
}

// Wide characters need a UTF-8 locale; the user's own if it is one, else C.UTF-8.
void use_utf8_locale()
{
    setlocale(LC_ALL, "");
    const char *cs = nl_langinfo(CODESET);
    if (!cs || strcmp(cs, "UTF-8") != 0)
        setlocale(LC_CTYPE, "C.UTF-8");
}

void init_colours()
{
    ncolors = 0;
    if (!has_colors() || start_color() != OK) return;
    ncolors = COLORS;
    int nf = ncolors >= 16 ? 16 : 8;
    for (int bg = 0; bg < 8; bg++)
        for (int fg = 0; fg < nf; fg++) {
            int pair = 1 + bg * nf + fg;
            if (pair < COLOR_PAIRS) init_pair((short)pair, (short)fg, (short)bg);
        }
}

// Raw-ish input: every key reaches us (no echo, no line editing, no flow control, no
// suspend or quit keys), but Ctrl-C still raises SIGINT so a user can always get out.
void set_tty_modes()
{
    struct termios t;
    if (tcgetattr(STDIN_FILENO, &t) != 0) return;
    t.c_iflag &= ~(tcflag_t)(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP);
    t.c_lflag &= ~(tcflag_t)(ICANON | ECHO | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &t);
    def_prog_mode();
}

void read_size()
{
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        term_rows = ws.ws_row;
        term_cols = ws.ws_col;
    } else {
        term_rows = LINES;
        term_cols = COLS;
    }
    too_small = term_rows < SCR_ROWS || term_cols < SCR_COLS;
}

void draw_notice()
{
    erase();
    attrset(A_NORMAL);
    mvprintw(0, 0, "GLYMARK needs a terminal of at least 80 x 25.");
    mvprintw(1, 0, "This one is %d x %d: please make it larger.", term_cols, term_rows);
    curs_set(0);
    refresh();
    shown_valid = false;
}

void on_resize()
{
    sig_drain_winch();
    read_size();
    resizeterm(term_rows, term_cols);
    clearok(curscr, TRUE);
    shown_valid = false;
    resizes++;
    // The notice holds the input: a key sequence begun before it is not finished by
    // bytes that come after it.
    if (too_small) keydec_init(&dec);
}

attr_t cell_attrs(unsigned char attr, short *pair)
{
    attr_t a = A_NORMAL;
    if (ncolors == 0) {              // monochrome: bright as bold, light backgrounds reversed
        *pair = 0;
        if (attr & 0x08) a |= A_BOLD;
        if ((attr & 0x70) == 0x70) a |= A_REVERSE;
    } else {
        TermStyle st = attr_style(attr, ncolors);
        *pair = attr_pair(attr, ncolors, COLOR_PAIRS);
        if (st.bold) a |= A_BOLD;
    }
    if (attr & 0x80) a |= A_BLINK;
    return a;
}

void draw_cell(int r, int c, Cell cell)
{
    wchar_t wc[2] = { (wchar_t)cp437_to_unicode(cell.ch), 0 };
    short pair;
    attr_t a = cell_attrs(cell.attr, &pair);
    cchar_t cc;
    setcchar(&cc, wc, a, pair, nullptr);
    mvadd_wch(r, c, &cc);            // the last cell reports ERR (no room to advance)
}

// BIOS shape to a DECSCUSR style: 0 hidden, 2 steady block, 4 steady underline.
int cursor_style(const CursorShape &cs)
{
    if (cs.start & 0x20) return 0;
    return (cs.end - cs.start >= 4) ? 2 : 4;
}

void term_flush()
{
    if (!active) return;
    if (too_small) {
        draw_notice();
        return;
    }
    for (int r = 0; r < SCR_ROWS; r++)
        for (int c = 0; c < SCR_COLS; c++) {
            Cell v = vram[r][c];
            if (shown_valid && shown[r][c].ch == v.ch && shown[r][c].attr == v.attr)
                continue;
            draw_cell(r, c, v);
            shown[r][c] = v;
        }
    shown_valid = true;
    int style = cursor_style(hw_cursor);
    int row = hw_cursor.row < 0 ? 0 : hw_cursor.row > SCR_ROWS - 1 ? SCR_ROWS - 1 : hw_cursor.row;
    int col = hw_cursor.col < 0 ? 0 : hw_cursor.col > SCR_COLS - 1 ? SCR_COLS - 1 : hw_cursor.col;
    move(row, col);
    curs_set(style == 0 ? 0 : 1);
    refresh();
    if (style != 0 && style != shown_shape && has_decscusr) {
        char seq[16];
        snprintf(seq, sizeof seq, "\033[%d q", style);
        put_raw(seq);
        shown_shape = style;
    }
}

uint64_t now_ms()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000 + (uint64_t)ts.tv_nsec / 1000000;
}

bool settle_now = false;                 // console_settle_input

// The decoder's next event; a typed character that code page 437 lacks is refused
// with the bell, as other refused keys are, rather than dropped without a word.
static KeyDecResult next_key(ConEvent *ev, bool timed_out)
{
    KeyDecResult r = keydec_next(&dec, ev, timed_out);
    if (dec.refused > 0) {
        dec.refused = 0;
        if (active) beep();
    }
    return r;
}

bool term_poll_event(ConEvent *ev, int timeout_ms)
{
    if (!active) return false;
    uint64_t start = now_ms();
    for (;;) {
        KeyDecResult r = KD_EMPTY;
        if (side_len > 0) {              // what a query read on the side comes first
            int took = keydec_push(&dec, side_in, side_len);
            memmove(side_in, side_in + took, (size_t)(side_len - took));
            side_len -= took;
            if (took > 0) last_byte_ms = now_ms();
        }
        if (!too_small) {
            r = next_key(ev, false);
            // A sequence cut short: settled once no byte came for the Escape timeout,
            // counted from its last byte, so polls without a wait settle it alike.
            if (r == KD_NEED_MORE && (settle_now || now_ms() - last_byte_ms >= KEYDEC_ESC_MS))
                r = next_key(ev, true);
            if (r == KD_EVENT) return true;
        }
        int wait = -1;
        bool last = false;               // this look is the last one the caller allows
        if (timeout_ms >= 0) {
            uint64_t spent = now_ms() - start;
            wait = spent >= (uint64_t)timeout_ms ? 0 : timeout_ms - (int)spent;
            last = wait == 0;
        }
        if (r == KD_NEED_MORE) {
            int esc_left = KEYDEC_ESC_MS - (int)(now_ms() - last_byte_ms);
            if (esc_left < 0) esc_left = 0;
            if (wait < 0 || wait > esc_left) wait = esc_left;
        }

        // Keys are read even behind the "too small" notice, so they can be dropped; the
        // decoder is not drained there, so they are read into a buffer of their own.
        // Elsewhere a read takes only what the decoder has room for, and with no room
        // at all nothing is read: a read of 0 bytes would be taken for the terminal's
        // end. (A full decoder settles what it holds, so this does not last.)
        int room = too_small ? KEYDEC_BUF : keydec_room(&dec);
        if (room == 0) {
            if (next_key(ev, true) == KD_EVENT) return true;
            room = keydec_room(&dec);
        }
        struct pollfd fds[3] = { { sig_winch_fd(), POLLIN, 0 },
                                 { room > 0 ? STDIN_FILENO : -1, POLLIN, 0 },
                                 { watch_fd, POLLIN, 0 } };
        nfds_t nfds = watch_fd >= 0 ? 3 : 2;
        int n = poll(fds, nfds, wait);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n > 0 && (fds[0].revents & POLLIN)) {
            on_resize();
            console->flush();            // the text screen, or the graph while it is on
        }
        if (n > 0 && watch_fd >= 0 && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
            return false;                // the watcher has something: it looks for itself
        if (n > 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            unsigned char buf[KEYDEC_BUF];
            ssize_t got = read(STDIN_FILENO, buf, (size_t)room);
            if (got > 0 && too_small) {
                // Typed behind the notice, at a screen the user cannot see: dropped,
                // with a bell, rather than acting on it once the screen is back.
                beep();
            } else if (got > 0) {
                keydec_push(&dec, buf, (int)got);
                last_byte_ms = now_ms();
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                sig_hung_up();
            }
        }
        if (last) {
            if (too_small) return false;
            KeyDecResult end = next_key(ev, false);
            if (end == KD_NEED_MORE && settle_now) end = next_key(ev, true);
            return end == KD_EVENT;
        }
    }
}

void term_bell()
{
    if (active) beep();
}

ConsoleOps term_ops = { term_flush, term_poll_event, term_bell, true };

// Mouse reports: SGR ones where the terminal knows them. Consoles without a mouse
// protocol (the Linux console, VTs) are left without one.
bool terminal_has_mouse()
{
    const char *k = tigetstr("kmous");
    if (k && k != (const char *)-1) return true;
    const char *t = getenv("TERM");
    if (!t) return false;
    return strncmp(t, "xterm", 5) == 0 || strncmp(t, "tmux", 4) == 0
        || strncmp(t, "screen", 6) == 0 || strncmp(t, "rxvt", 4) == 0;
}

bool terminal_has_decscusr()
{
    const char *s = tigetstr("Ss");
    if (s && s != (const char *)-1) return true;
    const char *t = getenv("TERM");
    return t && (strncmp(t, "xterm", 5) == 0 || strncmp(t, "tmux", 4) == 0);
}

void stop_at_exit() { term_stop(); }

}   // namespace

void console_settle_input(bool on)
{
    settle_now = on;
}

bool term_active(void) { return active; }

int term_ask(const char *q, size_t qlen, char *buf, int cap, int timeout_ms,
             bool (*done)(const char *buf, int n))
{
    if (!active) return 0;
    put_raw(q, qlen);
    int n = 0;
    uint64_t end = now_ms() + (uint64_t)timeout_ms;
    while (n < cap && !done(buf, n)) {
        uint64_t now = now_ms();
        if (now >= end) break;
        struct pollfd fd = { STDIN_FILENO, POLLIN, 0 };
        int r = poll(&fd, 1, (int)(end - now));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        ssize_t got = read(STDIN_FILENO, buf + n, (size_t)(cap - n));
        if (got > 0) n += (int)got;
        else if (got == 0 || (errno != EINTR && errno != EAGAIN)) sig_hung_up();
    }
    return n;
}

void term_give_input(const char *bytes, int n)
{
    int room = (int)sizeof side_in - side_len;
    if (n > room) n = room;          // more keys than a buffer holds: the rest is lost
    if (n <= 0) return;
    memcpy(side_in + side_len, bytes, (size_t)n);
    side_len += n;
}

void term_write(const char *s, size_t n)
{
    if (active) put_raw(s, n);
}

bool term_size(int *rows, int *cols, int *xpix, int *ypix)
{
    struct winsize ws;
    if (!active || ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return false;
    *rows = ws.ws_row;
    *cols = ws.ws_col;
    *xpix = ws.ws_xpixel;
    *ypix = ws.ws_ypixel;
    return true;
}

void term_hide_cursor(void)
{
    if (!active) return;
    curs_set(0);
    refresh();
}

void term_repaint(void)
{
    if (!active) return;
    clearok(curscr, TRUE);
    shown_valid = false;
    shown_shape = -1;
    term_flush();
}

void term_watch_fd(int fd) { watch_fd = fd; }

int term_poll_fds(struct pollfd *fds, unsigned long nfds, int timeout_ms)
{
    if (!active || sig_winch_fd() < 0) return poll(fds, nfds, timeout_ms);
    uint64_t start = now_ms();
    constexpr unsigned long MAX = 8;
    struct pollfd all[MAX + 1];
    if (nfds > MAX) nfds = MAX;
    for (;;) {
        int wait = timeout_ms;
        if (timeout_ms >= 0) {
            uint64_t spent = now_ms() - start;
            wait = spent >= (uint64_t)timeout_ms ? 0 : timeout_ms - (int)spent;
        }
        memcpy(all, fds, nfds * sizeof *fds);
        all[nfds] = { sig_winch_fd(), POLLIN, 0 };
        int n = poll(all, nfds + 1, wait);
        if (n > 0 && (all[nfds].revents & POLLIN)) {
            on_resize();
            console->flush();            // the notice, or the screen back whole
            n--;
            if (n == 0 && wait != 0) continue;
        }
        for (unsigned long i = 0; i < nfds; i++) fds[i].revents = all[i].revents;
        return n;
    }
}

unsigned term_resizes(void) { return resizes; }

bool term_too_small(void) { return active && too_small; }

const char *term_start_error(void)
{
    return start_error;
}

bool term_start(void)
{
    if (active) return true;
    start_error = "a terminal is needed (run it in a terminal window)";
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    if (tcgetattr(STDIN_FILENO, &tty_found) != 0) return false;
    use_utf8_locale();
    if (!term_can_address_cursor(STDOUT_FILENO, &start_error)) return false;
    if (!newterm(nullptr, stdout, stdin)) return false;
    if (!sig_open_winch()) {
        endwin();
        return false;
    }
    noecho();
    nonl();
    cbreak();
    intrflush(stdscr, FALSE);
    set_tty_modes();
    init_colours();
    has_decscusr = terminal_has_decscusr();
    term_ops.has_mouse = terminal_has_mouse();
    build_restore_seq();
    keydec_init(&dec);
    shown_valid = false;
    shown_shape = -1;
    read_size();
    if (term_rows != LINES || term_cols != COLS) resizeterm(term_rows, term_cols);
    active = true;
    sig_install(restore_seq, restore_len, &tty_found);
    static bool at_exit_set;
    if (!at_exit_set) {
        atexit(stop_at_exit);
        at_exit_set = true;
    }
    refresh();                       // enters the alternate screen now
    if (term_ops.has_mouse) put_raw("\033[?1000h\033[?1006h");
    console_use(&term_ops);
    return true;
}

void term_stop(void)
{
    if (!active) return;
    active = false;
    sig_disarm();
    put_raw("\033[?1006l\033[?1000l");
    if (has_decscusr) put_raw("\033[0 q");
    if (has_cap("rmcup")) {              // see add_clear_alternate
        put_cap("sgr0");
        put_cap("clear");
    }
    curs_set(1);
    endwin();
    tcsetattr(STDIN_FILENO, TCSADRAIN, &tty_found);
    sig_remove();
    // A stopped terminal answers no poll: a wait after this point would spin on it, so
    // the silent console (every wait answered with Escape) takes over.
    console_use(nullptr);
}
