// fakes_files.cpp - the kit, the key wait and the pause as the data-file dialogs reach
// them, for the data-file fuzz build: the menu chooses its first item (or Escape), each
// box is answered as the harness says, and the windows are counted so the harness can
// check that every dialog closed what it opened.
#include <cstdarg>

#include "platform/clock/clock.h"
#include "platform/kit/kit.h"
#include "ui/mschar.h"

int fake_open_windows;      // windows open now
bool fake_menu_escape;      // the file list is left with Escape
bool fake_box_escape;       // every box is answered with Escape

static int first_item;

int wopen(int, int, int, int, int, int, int) { return ++fake_open_windows; }
int wclose(void) { return --fake_open_windows; }
int wcenters(int, int, const char *) { return 0; }
int wtitle(const char *, int, int) { return 0; }
int wgotoxy(int, int) { return 0; }
int wtextattr(int) { return 0; }
int wprintf(const char *, ...) { return 0; }
int wmenudef(int, int, int, const char *, int htchar, int, const char *)
{
    if (!first_item)
        first_item = htchar;
    return 0;
}
int wmenuget(int, int, int)
{
    int v = fake_menu_escape ? 0 : first_item;
    first_item = 0;
    return v;
}
unsigned char mschar(void) { return fake_box_escape ? 0 : '\r'; }
void delay(unsigned) {}
void dispch(int) {}
