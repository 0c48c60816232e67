// pty_run.h - a program part run on a real pseudo-terminal whose other side plays the
// terminal: it answers the program's device-attribute queries as recorded terminals
// did and types keys when asked, and keeps all the program sent.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct PtyRun {
    std::string out;                   // all the program sent to the terminal
    std::string report;                // what the program told the test
    int status = -1;
};

// Called by the program side: text for PtyRun::report ("KEY?" asks for the keys).
void pty_report(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Runs `program` on a new 80 x 25 pseudo-terminal of 800 x 500 pixels, with the
// terminal started (term_start, videoinit) and TERM=xterm plus `env`. The terminal's
// side answers the n-th "ESC [ c" it sees with answers[n], and types `keys` once the
// program reports "KEY?". Gives up after five seconds.
PtyRun run_on_pty(const std::vector<std::pair<const char *, const char *>> &env,
                  const std::vector<std::string> &answers, const std::string &keys,
                  const std::function<void()> &program);
