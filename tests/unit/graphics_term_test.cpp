// The graphics adapters on a real terminal: the program runs on a pseudo-terminal whose
// other side plays the terminal, answering the queries as recorded ones did. Checked:
// the answers never reach the keys (a key typed amid them does), and what each adapter
// sends when the graph is shown and taken off again.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/term/term.h"
#include "platform/graphics/adapt.h"
#include "platform/graphics/display.h"
#include "platform/kit/kit.h"
#include "pty_run.h"

namespace {

const std::string XTERM_VT340 = "\033[?2;0;800;500S\033[?63;1;2;4;6;9;15;16;22;28c";

// The program side: detection, then the keys that came.
void probe_then_keys()
{
    GrProbe p;
    gr_probe(&p);
    pty_report("da=%d sixel=%d kitty=%d geo=%dx%d passed=%d/%d;", p.direct.da, p.direct.sixel,
           p.direct.kitty, p.direct.geo_w, p.direct.geo_h, p.passed.da, p.passed.sixel);
    pty_report("KEY?");
    std::string keys;
    // Two keys are typed: one amid the answers, one now; nothing else may come.
    for (int i = 0; i < 2; i++) keys += (char)(getkey() & 0xFF);
    kbwait(150);
    while (kbready()) keys += '+';
    pty_report("keys=%s;", keys.c_str());
}

TEST(GraphicsTerm, AnswersNeverReachTheKeys)
{
    struct Case { const char *name; std::string answer, probe; };
    const Case cases[] = {
        { "xterm as a VT340", "q" + XTERM_VT340, "da=1 sixel=1 kitty=0 geo=800x500" },
        { "kitty", "\033_Gi=31;OK\033\\q\033[?62;52c", "da=1 sixel=0 kitty=1 geo=0x0" },
        { "a kitty error", "\033_Gi=31;EINVAL:" + std::string(100, 'e') + "\033\\q\033[?62c",
          "da=1 sixel=0 kitty=0 geo=0x0" },
        { "no answer at all", "q", "da=0 sixel=0 kitty=0 geo=0x0" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The key 'q' comes amid (or instead of) the answers, 'w' after them.
        PtyRun r = run_on_pty({}, { c.answer }, "w", probe_then_keys);
        EXPECT_NE(r.report.find(c.probe), std::string::npos) << r.report;
        EXPECT_NE(r.report.find("keys=qw;"), std::string::npos) << r.report;
    }
}

// A directory whose `tmux` answers the question for allow-passthrough with `answer`
// ("" : a tmux that fails, as one without a server does), for PATH; removed at the end.
struct FakeTmux {
    std::string dir;
    explicit FakeTmux(const std::string &answer)
    {
        char tmpl[] = "/tmp/glymark-tmux.XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/nonexistent";
        FILE *f = fopen((dir + "/tmux").c_str(), "w");
        if (!f) return;
        if (answer.empty()) fprintf(f, "#!/bin/sh\nexit 1\n");
        else fprintf(f, "#!/bin/sh\necho '%s'\n", answer.c_str());
        fclose(f);
        chmod((dir + "/tmux").c_str(), 0755);
    }
    ~FakeTmux()
    {
        unlink((dir + "/tmux").c_str());
        rmdir(dir.c_str());
    }
    const char *path() const { return dir.c_str(); }
};

TEST(GraphicsTerm, TmuxAnswersItselfThenPassesTheTerminalsAnswers)
{
    FakeTmux on("1");
    PtyRun r = run_on_pty({ { "TMUX", "/tmp/tmux-0/default,1,0" }, { "PATH", on.path() } },
                          { "\033[?1;2c", XTERM_VT340 }, "qw", probe_then_keys);
    EXPECT_NE(r.report.find("da=1 sixel=0 kitty=0 geo=0x0 passed=1/1"), std::string::npos)
        << r.report;
    // The queries went out once for tmux and once wrapped for the terminal outside.
    EXPECT_NE(r.out.find("\033Ptmux;\033\033[c\033\\"), std::string::npos);
    EXPECT_NE(r.out.find("\033Ptmux;\033\033_Gi=31"), std::string::npos);
}

// The program side: a graph shown and taken off again.
void show_graph()
{
    int w, h;
    int rc = gr_display_open(&w, &h);
    pty_report("open=%d %dx%d;", rc, w, h);
    if (rc <= 0) return;
    std::vector<unsigned char> frame((size_t)w * h, 0);
    for (int x = 0; x < w; x++) frame[(size_t)(h / 2) * w + x] = 1;
    gr_display_frame(frame.data(), w, h);
    console->flush();
    console->flush();                   // unchanged: not sent again
    pty_report("shown;");
    gr_display_close();
    pty_report("closed;");
}

size_t count(const std::string &s, const std::string &what)
{
    size_t n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) n++;
    return n;
}

TEST(GraphicsTerm, SixelShownFromTheCornerAndTheScreenRepainted)
{
    PtyRun r = run_on_pty({}, { XTERM_VT340 }, "", show_graph);
    ASSERT_NE(r.report.find("open=11 800x480;shown;closed;"), std::string::npos) << r.report;
    size_t pic = r.out.find("\033[H\033P");
    ASSERT_NE(pic, std::string::npos);
    EXPECT_EQ(r.out.find("q\"1;1;800;480", pic), r.out.find('q', pic));
    EXPECT_EQ(count(r.out, "\"1;1;800;480"), 1u);
    // Before it every row, the last one the picture leaves free among them, is blanked
    // black, so no text (the screen's blue frame) shows under the picture.
    size_t black = r.out.rfind("\0337\033[0;37;40m", pic);
    ASSERT_NE(black, std::string::npos);
    for (int row : { 1, 24, 25 }) {
        SCOPED_TRACE(row);
        size_t at = r.out.find("\033[" + std::to_string(row) + ";1H" + std::string(80, ' '), black);
        EXPECT_LT(at, pic);
    }
    EXPECT_LT(r.out.find("\0338", black), pic);   // the attributes as they were
    // Afterwards the screen is cleared and every cell sent again.
    size_t clear = r.out.find("\033[H\033[2J", pic);
    EXPECT_NE(clear, std::string::npos);
}

TEST(GraphicsTerm, KittyChunksThenDeletedBeforeTheRepaint)
{
    PtyRun r = run_on_pty({}, { "\033_Gi=31;OK\033\\\033[?62;52c" }, "", show_graph);
    ASSERT_NE(r.report.find("open=12 800x500;shown;closed;"), std::string::npos) << r.report;
    size_t first = r.out.find("\033_Ga=T,f=100,i=4174,C=1,q=2,m=");
    ASSERT_NE(first, std::string::npos);
    // 800 x 500 pixels with one line across, as a PNG: a few kilobytes, one chunk or
    // two, where raw RGB took 391.
    size_t last = r.out.find("\033_Gm=0,q=2;");
    size_t chunks = count(r.out, "\033_Gm=1,q=2;") + (last == std::string::npos ? 0 : 1) + 1;
    EXPECT_LE(chunks, 3u);
    EXPECT_EQ(count(r.out, "\033_Ga=T,"), 1u);
    size_t del = r.out.find("\033_Ga=d,d=I,i=4174,q=2\033\\");
    ASSERT_NE(del, std::string::npos);
    EXPECT_GT(del, first);
    EXPECT_NE(r.out.find("\033[H\033[2J", del), std::string::npos);
}

TEST(GraphicsTerm, SixelThroughTmuxWrapped)
{
    FakeTmux on("1");
    PtyRun r = run_on_pty({ { "TMUX", "/tmp/tmux-0/default,1,0" }, { "PATH", on.path() } },
                          { "\033[?1;2c", XTERM_VT340 }, "", show_graph);
    ASSERT_NE(r.report.find("open=11 800x480;"), std::string::npos) << r.report;
    size_t pic = r.out.find("\033[H\033Ptmux;\033\033P");
    ASSERT_NE(pic, std::string::npos);
    EXPECT_NE(r.out.find("q\"1;1;800;480", pic), std::string::npos);
}

// The program side: a graph shown, the window made too small, then right again.
void shrink_during_graph()
{
    int w, h;
    if (gr_display_open(&w, &h) <= 0) return;
    std::vector<unsigned char> frame((size_t)w * h, 0);
    gr_display_frame(frame.data(), w, h);
    console->flush();
    pty_report("shown;");
    for (unsigned short rows : { (unsigned short)10, (unsigned short)25 }) {
        struct winsize ws = { rows, (unsigned short)(rows == 10 ? 40 : 80), 800, 500 };
        ioctl(STDIN_FILENO, TIOCSWINSZ, &ws);   // the kernel tells us by SIGWINCH
        kbwait(200);                            // the wait takes the resize in
        pty_report("rows=%d;", rows);
    }
    gr_display_close();
}

TEST(GraphicsTerm, AWindowMadeTooSmallShowsTheNoticeThenTheGraphAgain)
{
    PtyRun r = run_on_pty({}, { XTERM_VT340 }, "", shrink_during_graph);
    ASSERT_NE(r.report.find("shown;rows=10;rows=25;"), std::string::npos) << r.report;
    size_t first = r.out.find("\033P");
    size_t notice = r.out.find("GLYMARK needs a terminal", first);   // 40 columns wrap it
    ASSERT_NE(notice, std::string::npos);
    EXPECT_NE(r.out.find("\033P", notice), std::string::npos);   // sent again after it
}

// The program side: the window grown to `ws` before the graph is entered.
void open_in_window(struct winsize ws)
{
    ioctl(STDIN_FILENO, TIOCSWINSZ, &ws);
    kbwait(100);                                 // the resize taken in
    show_graph();
}

TEST(GraphicsTerm, AVeryLargeWindowGetsTheGraphAtMost4096ASide)
{
    struct Case { const char *name; std::string answer; struct winsize ws; const char *open; };
    const Case cases[] = {
        { "an 8K kitty window", "\033_Gi=31;OK\033\\\033[?62;52c", { 216, 768, 7680, 4320 },
          "open=12 4096x2300;shown;closed;" },
        { "a 5K sixel window", "\033[?2;0;5120;2880S\033[?63;1;2;4;6;9;15;16;22;28c",
          { 144, 512, 5120, 2880 }, "open=11 4096x2280;shown;closed;" },
        // A forged geometry is bounded by the window, a forged window by the cap (its
        // kept text row, 2621 pixels, taken off first).
        { "a forged sixel answer", "\033[?2;0;100000;100000S\033[?63;1;2;4c",
          { 25, 80, 65535, 65535 }, "open=11 4096x3920;shown;closed;" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        struct winsize ws = c.ws;
        PtyRun r = run_on_pty({}, { c.answer }, "", [ws] { open_in_window(ws); });
        EXPECT_NE(r.report.find(c.open), std::string::npos) << r.report;
    }
}

// A terminal that answers late (over a slow link): the program runs on a pseudo-terminal
// whose other side answers the queries only after `delay_ms`. The program side reports
// what detection found and how long it took.
std::string probe_with_late_answer(const std::string &answer, int delay_ms)
{
    int pipefd[2];
    if (pipe(pipefd) != 0) return "no pipe";
    struct winsize ws = { 25, 80, 800, 500 };
    int master;
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return "no pty";
    if (pid == 0) {
        close(pipefd[0]);
        setenv("TERM", "xterm", 1);
        unsetenv("TMUX");
        unsetenv("DISPLAY");
        if (!term_start()) _exit(2);
        auto t0 = std::chrono::steady_clock::now();
        GrProbe p;
        gr_probe(&p);
        long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - t0).count();
        term_stop();
        char buf[128];
        int n = snprintf(buf, sizeof buf, "da=%d sixel=%d ms=%ld", p.direct.da, p.direct.sixel, ms);
        if (write(pipefd[1], buf, (size_t)n) < 0) _exit(3);
        _exit(0);
    }
    close(pipefd[1]);
    std::string out, report;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool answered = false;
    std::chrono::steady_clock::time_point asked;
    bool pipe_open = true;
    while (pipe_open && std::chrono::steady_clock::now() < end) {
        struct pollfd fds[2] = { { master, POLLIN, 0 }, { pipefd[0], POLLIN, 0 } };
        if (poll(fds, 2, 20) < 0) break;
        char buf[4096];
        if (fds[0].revents & POLLIN) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) out.append(buf, (size_t)n);
        }
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            ssize_t n = read(pipefd[0], buf, sizeof buf);
            if (n > 0) report.append(buf, (size_t)n);
            else pipe_open = false;
        }
        if (asked == std::chrono::steady_clock::time_point{} && out.find("\033[c") != std::string::npos)
            asked = std::chrono::steady_clock::now();
        if (!answered && asked != std::chrono::steady_clock::time_point{}
            && std::chrono::steady_clock::now() - asked >= std::chrono::milliseconds(delay_ms)) {
            answered = true;
            if (write(master, answer.data(), answer.size()) < 0) break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(master);
    close(pipefd[0]);
    return report;
}

TEST(GraphicsTerm, AnAnswerAfterHalfASecondStillCounts)
{
    std::string r = probe_with_late_answer(XTERM_VT340, 600);
    EXPECT_NE(r.find("da=1 sixel=1"), std::string::npos) << r;
    // The wait ended with the answer, not at its limit.
    size_t at = r.find("ms=");
    ASSERT_NE(at, std::string::npos) << r;
    EXPECT_LT(atol(r.c_str() + at + 3), gr_answer_ms) << r;
}

TEST(GraphicsTerm, NoAdapterWithoutAnswers)
{
    PtyRun r = run_on_pty({}, { "\033[?62;22c" }, "", show_graph);
    EXPECT_NE(r.report.find("open=-2 "), std::string::npos) << r.report;
    EXPECT_EQ(r.out.find("\033P"), std::string::npos);
}

// The program side: two probes, each timed, and what the first found.
void probe_twice()
{
    long ms[2];
    GrProbe p;
    for (long &m : ms) {
        auto t0 = std::chrono::steady_clock::now();
        gr_probe(&p);
        m = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - t0).count();
    }
    pty_report("da=%d passed=%d/%d ms=%ld,%ld;", p.direct.da, p.passed.da, p.passed.sixel,
               ms[0], ms[1]);
}

// Inside tmux the wait ends at tmux's own answer where tmux passes nothing through;
// where it does (or cannot say), the terminal outside is asked as well. Either way the
// terminal is asked once a run, and a second plot takes the answers kept.
TEST(GraphicsTerm, TmuxWithoutPassthroughEndsAtItsOwnAnswer)
{
    struct Case { const char *name, *says; bool wrapped; const char *found; };
    const Case cases[] = {
        { "passthrough off (tmux 3.3)", "0", false, "da=1 passed=0/0" },
        { "passthrough off (tmux 3.4)", "off", false, "da=1 passed=0/0" },
        { "passthrough on", "1", true, "da=1 passed=1/1" },
        { "tmux cannot say", "", true, "da=1 passed=1/1" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeTmux tmux(c.says);
        // Without passthrough the terminal outside never sees the wrapped query; the
        // harness answers every query it sees, so only the first answer is given.
        std::vector<std::string> answers = { "\033[?1;2c" };
        if (c.wrapped) answers.push_back(XTERM_VT340);
        PtyRun r = run_on_pty({ { "TMUX", "/tmp/tmux-0/default,1,0" }, { "PATH", tmux.path() } },
                              answers, "", probe_twice);
        EXPECT_NE(r.report.find(c.found), std::string::npos) << r.report;
        EXPECT_EQ(r.out.find("\033Ptmux;") != std::string::npos, c.wrapped);
        EXPECT_EQ(count(r.out, "\033[?2;1;0S"), c.wrapped ? 2u : 1u);   // asked once
        size_t at = r.report.find("ms=");
        ASSERT_NE(at, std::string::npos) << r.report;
        long first = atol(r.report.c_str() + at + 3);
        long second = atol(r.report.c_str() + r.report.find(',', at) + 1);
        EXPECT_LT(first, 1000) << r.report;         // not the 3 s limit the harness set
        EXPECT_LT(second, 50) << r.report;          // nothing asked
    }
}

// A terminal without graphics: every plot fails at once after the first, which asked.
TEST(GraphicsTerm, ATerminalWithoutGraphicsIsAskedOnceARun)
{
    auto program = [] {
        for (int i = 0; i < 3; i++) {
            auto t0 = std::chrono::steady_clock::now();
            int w = 0, h = 0;
            int rc = gr_display_open(&w, &h);
            long ms = (long)std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - t0).count();
            pty_report("open=%d ms=%ld;", rc, ms);
        }
    };
    PtyRun r = run_on_pty({}, { "\033[?62;22c" }, "", program);
    EXPECT_EQ(count(r.report, "open=-2 "), 3u) << r.report;
    EXPECT_EQ(count(r.out, "\033[c"), 1u);
    EXPECT_EQ(count(r.out, "\033_Gi=31"), 1u);
}

}   // namespace
