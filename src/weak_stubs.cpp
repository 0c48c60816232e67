// Weak stand-ins so that every part links while the parts are being built.
// A real definition anywhere in the library replaces each of these.
#include <cstdint>
#include <cstddef>
#include <cstdarg>
#include "platform/kit.h"
#include "platform/console.h"
#include "platform/serial.h"
#include "platform/dosfile.h"
#include "shell/dialog.h"
#include "shell/patient.h"
#include "shell/shell.h"
#include "readings/table.h"
#include "readings/dump.h"
#include "link/port.h"
#include "link/link.h"
#include "settings/meter_query.h"
#include "files/datafile.h"
#include "present/present.h"
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Gives the program's functions and shared globals weak definitions that do nothing: the functions
// ignore their arguments, and those with a result return zero, false or a null pointer, while the
// globals start zeroed. The linker prefers a strong definition of the same symbol, one symbol at a
// time, so real and empty parts can be mixed. C++ function symbols include the parameter types, so
// a signature here must match its header exactly or it becomes a separate overload that nothing
// replaces.
#define W __attribute__((weak))
W void videoinit(void) {}
// The empty braces value-initialise the result, so one body serves int, bool and pointer returns
// alike. No window record is made, which agrees with _wrec staying null below.
W int wopen(int srow, int scol, int erow, int ecol, int btype, int battr, int wattr) { return {}; }
W int wclose(void) { return {}; }
W int wcclear(int attr) { return {}; }
W int wcenters(int wrow, int attr, const char *str) { return {}; }
W int wtitle(const char *str, int tpos, int tattr) { return {}; }
W int wmessage(const char *str, int edge, int offs, int attr) { return {}; }
W int wgotoxy(int wrow, int wcol) { return {}; }
W int wtextattr(int attr) { return {}; }
W int wprintf(const char *fmt, ...) { return {}; }
W int wprints(int wrow, int wcol, int attr, const char *str) { return {}; }
W int wprintc(int wrow, int wcol, int attr, int ch) { return {}; }
W int wclreos(void) { return {}; }
W int wborder(int btype) { return {}; }
W int wsbounds(int srow, int scol, int erow, int ecol) { return {}; }
W int wscroll(int count, int direction) { return {}; }
W int wmenudef(int wrow, int wcol, int attr, const char *str, int htchar, int htattr, const char *desc) { return {}; }
W int wmenuget(int battr, int taginit, int mode) { return {}; }
W int winpdef(int wrow, int wcol, char *buffer, const char *picture, int fconv, int fattr, int updateflag, int (*validate)(char *)) { return {}; }
W int winpread(void) { return {}; }
W int wsseldef(const char *str) { return {}; }
// A null pointer is also what the settings fake returns when its list is left without a choice.
W const char * wsselget(int battr) { return {}; }
W void setcursz(int sline, int eline) {}
W void readcur(int *row, int *col) {}
W void gotoxy_(int row, int col) {}
W void srestore(unsigned char *buf) {}
W int waitkey(void) { return {}; }
W void dispch(int ch) {}
W int strchg(char *str, int oldch, int newch) { return {}; }
W void strror(char *str, int count) {}
// Paired with a kbwait that returns at once, this makes a loop that waits for a key, such as the
// one in mschar, spin without end.
W int kbready(void) { return {}; }
W uint16_t getkey(void) { return {}; }
W void kbwait(int timeout_ms) {}
W int msinit(void) { return {}; }
W void msspeed(int hor, int ver) {}
// Writes none of its outputs, so callers may read them only behind a test of _mouse, which is zero
// here.
W void msstatus(int *bstat, int *x, int *y) {}
W void msbpress(int button, int *bstat, int *count, int *x, int *y) {}
W void msgotoxy(int x, int y) {}
W void mshbounds(int minx, int maxx) {}
W void msvbounds(int miny, int maxy) {}
W void mscursor(int type, int smask, int cmask) {}
W void mshidecur(void) {}
W void msshowcur(void) {}
W void console_use(const ConsoleOps *ops) {}
W bool term_start(void) { return {}; }
W void term_stop(void) {}
W int crit_code(int err) { return {}; }
// Zero counts as failure: read_pat_name returns on h <= 0 and keeps the old name, and
// update_pat_name, which needs h > 0, reports the name as not saved.
W int dos_open(const char *path, int rw) { return {}; }
W int dos_create_new(const char *path) { return {}; }
W int dos_open_trunc(const char *path) { return {}; }
W long dos_read(int h, void *buf, size_t n) { return {}; }
W long dos_write(int h, const void *buf, size_t n) { return {}; }
W long dos_seek(int h, long off, int whence) { return {}; }
W long dos_filelength(int h) { return {}; }
W int dos_close(int h) { return {}; }
W int dos_unlink(const char *path) { return {}; }
W int dos_findfirst(const char *pattern, dos_find *f) { return {}; }
W int dos_findnext(dos_find *f) { return {}; }
W void find_prog_path(void) {}
W void read_pat_name(void) {}
W void update_pat_name(void) {}
W void glymark_main(void) {}
W int crit_error(int error_code, int dev_error) { return {}; }
W int val_cksum(const char *val_str) { return {}; }
W void proc_data(void) {}
W void time_tag(const char *time_str, char date_format) {}
W void new_handler(unsigned char c, int err) {}
W void link_pump(int64_t timeout_us) {}
W int open_port(void) { return {}; }
W void set_speed(void) {}
W void clean_up(void) {}
// Zero reads as success, as in the settings fake, where failures give 2 or 3, yet msg_buff
// receives no reply.
W uint8_t xmit_str(const char *out_str) { return {}; }
W void init_comm(void) {}
W void download_data(void) {}
W void clear_memory(void) {}
W const char * lang_select(unsigned char tag) { return {}; }
W const char * param_select(unsigned char tag1, unsigned char tag2) { return {}; }
W void disp_time(void) {}
W void save_file(void) {}
W void read_file(void) {}
W void append_data(void) {}
W void disp_data(void) {}
W unsigned char *ssave(void) { return nullptr; }
// Zero is the answer for Escape, so msg_box reports a cancelled box.
W unsigned char mschar(void) { return 0; }
// Globals owned by the parts still being built.
W Cell vram[25][80];
W _wrec_t *_wrec;
// Placed before the type, the attribute applies to each name in the list, not just the first.
W int _vbios, _wesc, _mouse, _werrno;
W void (*_kbloop)(void);
W CursorShape hw_cursor;
// Stays null while the empty console_use above drops its argument, so nothing may call through it
// until a real one is set.
W const ConsoleOps *console;
W const SerialOps *serial;
W int dos_errno;
W int (*crit_hook)(int, int);
W char pat_name[26];
W char prog_path[4096];
// 345 characters of header text and two zero bytes.
W char header[347];
// Room for 250 records of 73 bytes (18250), with two bytes over for an end-of-file mark and the
// closing zero.
W char disp_buff[18252];
W uint16_t num_recs, buff_status;
// Twelve characters at most, as in an 8.3 name, and the zero byte.
W char file_name[13];
W int16_t handle, clear_flag;
W char time_buff[26];
W char rec_time[13];
W uint16_t comm_port, curr_baud;
W uint8_t comm_ok, init_proc, xmit_stat;
W volatile uint8_t buff_select, rec_trap;
W volatile uint16_t rec_msg, rec_buff_ind;
W unsigned char msg_buff[80];
W unsigned char dump_buff[13100];
W const char *curr_lang;
W unsigned char curr_lang_tag;
W char time_str[22];
W unsigned short tmp_hr;
W unsigned char date_format, time_format;
