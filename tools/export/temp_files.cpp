// The export's temporary files, unlinked by the signal handler. Only async-signal-safe
// calls in the handler: unlink, signal, raise.
#include "temp_files.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

constexpr int TEMP_MAX = 4;                  // the output's and the workbook's, and room
char paths[TEMP_MAX][PATH_MAX];
volatile sig_atomic_t in_use[TEMP_MAX];      // set only once the path is written whole

constexpr int SIGS[] = { SIGINT, SIGTERM, SIGHUP };

void on_signal(int sig)
{
    for (int i = 0; i < TEMP_MAX; i++)
        if (in_use[i]) unlink(paths[i]);
    signal(sig, SIG_DFL);
    raise(sig);                              // delivered as the handler returns
}

}  // namespace

void temp_files_guard(void)
{
    static bool done = false;
    if (done) return;
    done = true;
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int s : SIGS) sigaddset(&sa.sa_mask, s);   // one handler at a time
    for (int s : SIGS) {
        struct sigaction old;
        if (sigaction(s, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sigaction(s, &sa, nullptr);
    }
}

bool temp_file_made(const char *path)
{
    size_t n = strlen(path);
    if (n >= PATH_MAX) return false;
    for (int i = 0; i < TEMP_MAX; i++) {
        if (in_use[i]) continue;
        memcpy(paths[i], path, n + 1);
        in_use[i] = 1;
        return true;
    }
    return false;
}

void temp_file_done(const char *path)
{
    for (int i = 0; i < TEMP_MAX; i++)
        if (in_use[i] && strcmp(paths[i], path) == 0) {
            in_use[i] = 0;
            return;
        }
}
