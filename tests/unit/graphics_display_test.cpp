// Entering and leaving graphics on the forced adapters a test can watch: the PNG file
// written when the console flushes, keys reaching the wait, the console given back.
#include <gtest/gtest.h>

#include <dirent.h>
#include <png.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless.h"
#include "platform/term/term.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/adapt.h"
#include "platform/graphics/display.h"

namespace {

class GraphicsDisplay : public ::testing::Test {
protected:
    std::string path;

    void SetUp() override
    {
        headless_start();
        unsetenv("DISPLAY");             // no window may open on the developer's screen
        unsetenv("TMUX");
        char tmpl[] = "/tmp/glymark-graph-XXXXXX";
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        unlink(tmpl);
        path = tmpl;
        path += ".png";
    }
    void TearDown() override
    {
        gr_display_close();
        unsetenv("GLYMARK_GRAPHICS");
        unlink(path.c_str());
    }
    void force(const std::string &v) { setenv("GLYMARK_GRAPHICS", v.c_str(), 1); }

    // The file's pixels as 0 and 1; empty when it cannot be read.
    std::vector<unsigned char> read_png(int *w, int *h)
    {
        png_image img = {};
        img.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&img, path.c_str())) return {};
        img.format = PNG_FORMAT_GRAY;
        std::vector<unsigned char> g(PNG_IMAGE_SIZE(img));
        if (!png_image_finish_read(&img, nullptr, g.data(), 0, nullptr)) return {};
        for (auto &v : g) v = v ? 1 : 0;
        *w = (int)img.width;
        *h = (int)img.height;
        return g;
    }
};

TEST_F(GraphicsDisplay, PngWrittenWhenTheConsoleFlushesAndAgainAtClose)
{
    force("png:" + path);
    int w = 0, h = 0;
    const ConsoleOps *before = console;
    ASSERT_EQ(gr_display_open(&w, &h), GR_PNG);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    std::vector<unsigned char> frame((size_t)w * h, 0);
    gr_display_frame(frame.data(), w, h);
    for (int x = 63; x <= 619; x++) frame[(size_t)437 * w + x] = 1;   // an axis
    console->flush();                      // as before every wait for a key

    int fw, fh;
    auto got = read_png(&fw, &fh);
    ASSERT_EQ(got.size(), (size_t)640 * 480);
    EXPECT_EQ(fw, 640);
    EXPECT_EQ(fh, 480);
    EXPECT_EQ(got, std::vector<unsigned char>(frame.begin(), frame.end()));

    frame[(size_t)100 * w + 100] = 1;      // drawn after the last flush
    gr_display_close();
    EXPECT_EQ(console, before);
    got = read_png(&fw, &fh);
    ASSERT_EQ(got.size(), frame.size());
    EXPECT_EQ(got[(size_t)100 * w + 100], 1);
}

TEST_F(GraphicsDisplay, KeysReachTheWaitWhileTheGraphIsShown)
{
    force("png:" + path);
    int w, h;
    ASSERT_EQ(gr_display_open(&w, &h), GR_PNG);
    std::vector<unsigned char> frame((size_t)w * h, 0);
    gr_display_frame(frame.data(), w, h);
    hl_key(HK_ENTER);
    EXPECT_EQ(getkey(), HK_ENTER);
    EXPECT_EQ(hl_auto_escapes(), 0);
    // The wait flushed: the graph is in the file.
    int fw, fh;
    EXPECT_EQ(read_png(&fw, &fh).size(), (size_t)w * h);
    gr_display_close();                    // while the frame is still there
}

TEST_F(GraphicsDisplay, FailuresOfTheForcedAdapters)
{
    int w = -1, h = -1;
    const ConsoleOps *before = console;
    force("none");
    EXPECT_EQ(gr_display_open(&w, &h), grNotDetected);
    force("sixel");                        // no terminal to show it on
    EXPECT_EQ(gr_display_open(&w, &h), grNotDetected);
    force("kitty");
    EXPECT_EQ(gr_display_open(&w, &h), grNotDetected);
    force("x11");                          // no display
    EXPECT_EQ(gr_display_open(&w, &h), grNotDetected);
    force("png:/nonexistent-dir/graph.png");
    EXPECT_EQ(gr_display_open(&w, &h), grError);
    // No regular file, or one that takes no picture: refused at once, never waited on.
    std::string fifo = path + ".fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (std::string target : {fifo, std::string("/dev/full"), std::string("/proc/version")}) {
        SCOPED_TRACE(target);
        force("png:" + target);
        EXPECT_EQ(gr_display_open(&w, &h), grError);
    }
    unlink(fifo.c_str());
    unsetenv("GLYMARK_GRAPHICS");          // detection finds nothing here
    EXPECT_EQ(gr_display_open(&w, &h), grNotDetected);
    EXPECT_EQ(console, before);            // a failure leaves the console as it was
}

// "detect,CHOICE": where detection finds nothing (no terminal, no display here), the
// choice after the comma; a choice that is none or no adapter leaves the failure.
TEST_F(GraphicsDisplay, DetectionFallsBackOnTheChoiceAfterIt)
{
    int w = 0, h = 0;
    force("detect,png:" + path);
    ASSERT_EQ(gr_display_open(&w, &h), GR_PNG);
    EXPECT_EQ(w, 640);
    std::vector<unsigned char> frame((size_t)w * h, 0);
    gr_display_frame(frame.data(), w, h);
    gr_display_close();
    int fw, fh;
    EXPECT_EQ(read_png(&fw, &fh).size(), (size_t)640 * 480);
    for (const char *v : {"detect,none", "detect,", "detect,paper"}) {
        SCOPED_TRACE(v);
        force(v);
        EXPECT_EQ(gr_display_open(&w, &h), grNotDetected);
    }
}

TEST_F(GraphicsDisplay, OpeningAgainClosesTheFirstGraph)
{
    force("png:" + path);
    int w, h;
    const ConsoleOps *before = console;
    ASSERT_EQ(gr_display_open(&w, &h), GR_PNG);
    ASSERT_EQ(gr_display_open(&w, &h), GR_PNG);
    gr_display_close();
    EXPECT_EQ(console, before);
}

std::string slurp(const std::string &path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The names in the directory of `path` that start as the temporary file beside it would.
int leftovers(const std::string &path)
{
    std::string dir = path.substr(0, path.rfind('/'));
    std::string base = "." + path.substr(path.rfind('/') + 1) + ".";
    DIR *d = opendir(dir.c_str());
    int n = 0;
    for (struct dirent *e; d && (e = readdir(d)) != nullptr;)
        n += std::string(e->d_name).rfind(base, 0) == 0;
    if (d) closedir(d);
    return n;
}

TEST_F(GraphicsDisplay, PngPathNeitherFollowsALinkNorTakesAnythingButAFile)
{
    int w, h;
    std::string other = path + ".other", gone = path + ".gone";
    {
        std::ofstream(other) << "not to be overwritten";
    }
    // A link to another file: refused, the file untouched.
    ASSERT_EQ(symlink(other.c_str(), path.c_str()), 0);
    force("png:" + path);
    EXPECT_EQ(gr_display_open(&w, &h), grError);
    EXPECT_EQ(slurp(other), "not to be overwritten");
    EXPECT_FALSE(gr_png_write(path.c_str(), std::vector<unsigned char>(16, 0).data(), 4, 4));
    EXPECT_EQ(slurp(other), "not to be overwritten");
    // A link to nothing: refused, nothing made where it points.
    unlink(path.c_str());
    ASSERT_EQ(symlink(gone.c_str(), path.c_str()), 0);
    EXPECT_EQ(gr_display_open(&w, &h), grError);
    struct stat st;
    EXPECT_NE(lstat(gone.c_str(), &st), 0);
    unlink(path.c_str());
    // A directory: refused.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_EQ(gr_display_open(&w, &h), grError);
    rmdir(path.c_str());
    // A regular file is replaced by the picture, keeping its mode; nothing left beside.
    {
        std::ofstream(path) << "an old picture";
    }
    chmod(path.c_str(), 0640);
    ASSERT_EQ(gr_display_open(&w, &h), GR_PNG);
    std::vector<unsigned char> frame((size_t)w * h, 0);
    frame[(size_t)10 * w + 10] = 1;
    gr_display_frame(frame.data(), w, h);
    EXPECT_EQ(gr_display_close(), 0);
    int fw, fh;
    auto got = read_png(&fw, &fh);
    ASSERT_EQ(got.size(), frame.size());
    EXPECT_EQ(got, frame);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(leftovers(path), 0);
    unlink(other.c_str());
}

// A disk that fills up while the graph is shown: the file keeps the whole picture it
// had, nothing is left beside it, and leaving graphics says the picture was not kept.
TEST_F(GraphicsDisplay, APngWriteThatFailsLeavesTheFileWholeAndIsReported)
{
    force("png:" + path);
    int w, h;
    ASSERT_EQ(gr_display_open(&w, &h), GR_PNG);
    std::vector<unsigned char> frame((size_t)w * h, 0);
    gr_display_frame(frame.data(), w, h);
    console->flush();                      // the blank picture, written whole
    std::string blank = slurp(path);
    ASSERT_FALSE(blank.empty());
    unsigned x = 7;                        // a picture too large for what is left
    for (auto &v : frame) {
        x = x * 1103515245u + 12345u;
        v = (x >> 16) & 1;
    }
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    struct rlimit tight = { 4096, old.rlim_max };
    signal(SIGXFSZ, SIG_IGN);              // a write past the limit fails with EFBIG
    setrlimit(RLIMIT_FSIZE, &tight);
    console->flush();
    int rc = gr_display_close();           // writes the finished graph once more
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(rc, grIOerror);
    EXPECT_EQ(slurp(path), blank);
    EXPECT_EQ(leftovers(path), 0);
}

}   // namespace
