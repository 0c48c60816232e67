// The recording layer over the serial port: every call passed on, every event one whole
// line in the file (bytes escaped), the file made 0600 and appended to, a final
// symbolic link refused.
#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/serial/serial.h"
#include "platform/serial/trace.h"

namespace {

// A port that hands out a fixed read and refuses its second byte.
namespace fake {
// Each fake function that logs adds one entry here, in call order, so a test can compare the whole
// list and catch a call that was lost, doubled or moved. ports, path and wait leave no entry.
std::vector<std::string> calls;
// Shared by all tests in the process, so SetUp must zero it; otherwise the refused byte would fall
// on a different put from one test to the next.
int puts_done;
int ports(void) { return 1; }
const char *path(int) { return "/dev/ttyFAKE0"; }
// Failure is reported as the errno value itself, not as -1: port 0 gives 0, port 1 gives ENOENT.
int open(int p) { calls.push_back("open " + std::to_string(p)); return p == 0 ? 0 : ENOENT; }
int speed(int i) { calls.push_back("speed " + std::to_string(i)); return 0; }
int put(unsigned char c, int64_t)
{
    calls.push_back(std::string("put ") + (char)c);
    // The counter goes up before the comparison: the first put gives 1, the second 0, the third 1
    // again. The 0 is what the trace writes down as put-timeout.
    return ++puts_done != 2;
}
int wait(int64_t) { return 1; }
int get(unsigned char *buf, unsigned char *err, int cap)
{
    // One byte for each way of writing a byte in the trace: plain, backslash, carriage return,
    // line feed, control code, a byte flagged in errs, and a blank at the very end.
    static const unsigned char bytes[] = { 'A', '\\', '\r', '\n', 0x01, 0xFF, ' ' };
    static const unsigned char errs[] = { 0, 0, 0, 0, 0, 1, 0 };
    // Never writes past the caller's cap. No read position is kept, so a second get hands out the
    // same bytes from the start.
    int n = cap < 7 ? cap : 7;
    for (int i = 0; i < n; i++) { buf[i] = bytes[i]; err[i] = errs[i]; }
    calls.push_back("get");
    return n;
}
void close(void) { calls.push_back("close"); }
// The initialisers go by position, so their order must follow the members of SerialOps.
const SerialOps port = { ports, path, open, speed, put, wait, get, close };
}  // namespace fake

std::string read_file(const std::string &p)
{
    // A file that can't be opened reads as an empty string, so a missing trace shows up as a
    // failed comparison in the caller.
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The events of a trace without their time stamps; the stamps must not go back.
std::vector<std::string> events_of(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    unsigned long long last = 0;
    while (std::getline(in, line)) {
        // Header lines carry no time stamp and are skipped. An empty line is not: stoull would
        // throw on it and fail the test, so a stray line break in the trace is noticed.
        if (line[0] == '#') continue;
        size_t sp = line.find(' ');
        unsigned long long t = std::stoull(line.substr(0, sp));
        // Equal stamps are allowed, since two events can fall in the same tick.
        EXPECT_GE(t, last) << line;
        last = t;
        // Only the first blank is cut off, so blanks inside the event and at its end survive for
        // the comparison.
        out.push_back(line.substr(sp + 1));
    }
    return out;
}

// Gives each test a directory of its own and the fake as the current port before any trace starts,
// so that stopping a trace has a known port to go back to.
class Trace : public ::testing::Test {
protected:
    // mkdtemp writes the final name over the X's, so this must be a writable array; the path is
    // good only after SetUp.
    char dir[64] = "/tmp/glymark-trace-XXXXXX";
    std::string file;
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(dir), nullptr);
        file = std::string(dir) + "/session.trace";
        fake::calls.clear();
        fake::puts_done = 0;
        serial_use(&fake::port);
    }
    void TearDown() override
    {
        // The trace is stopped before the port is changed and before the directory goes, so no
        // recording layer is left over the fake or writing to a deleted file.
        serial_trace_to(nullptr);
        serial_use(nullptr);
        std::string cmd = std::string("rm -rf ") + dir;
        (void)system(cmd.c_str());
    }
};

TEST_F(Trace, EveryEventIsOneLineAndEveryCallGoesThrough)
{
    mode_t old = umask(0);                   // the mode is the file's own, not the umask's
    ASSERT_EQ(serial_trace_to(file.c_str()), 0);
    umask(old);
    EXPECT_NE(serial, &fake::port);          // the recording layer stands in front
    EXPECT_EQ(serial->ports(), 1);
    EXPECT_EQ(serial->open(1), ENOENT);
    EXPECT_EQ(serial->open(0), 0);
    // The port is given an index while the trace shows the rate: 1 is written as 2400, and in the
    // other tests 0 as 9600 and 3 as 300.
    EXPECT_EQ(serial->speed(1), 0);
    EXPECT_EQ(serial->put('D', 1000), 1);
    EXPECT_EQ(serial->put('M', 1000), 0);
    EXPECT_EQ(serial->wait(0), 1);
    unsigned char buf[16], err[16];
    ASSERT_EQ(serial->get(buf, err, 16), 7);
    // The error flag must reach the caller at the same index as its byte; in the trace the same
    // flag turns 0xFF into the \~FF form.
    EXPECT_EQ(err[5], 1);
    serial->close();
    serial->close();                         // closing a closed port records nothing

    // Both closes reach the port although the trace holds one. wait is missing only because the
    // fake does not log it.
    std::vector<std::string> want_calls = { "open 1", "open 0", "speed 1", "put D", "put M",
                                            "get", "close", "close" };
    EXPECT_EQ(fake::calls, want_calls);
    std::string text = read_file(file);
    // rfind with position 0 can match only at the start, so this asks whether the file begins with
    // the header.
    EXPECT_EQ(text.rfind("# glymark serial trace, pid ", 0), 0u) << text;
    // Same order as the calls above, with no event for wait. In the line for get the backslash is
    // doubled, 0x01 becomes \x01 and the final blank is kept; the literal doubles each backslash
    // once more for C++.
    std::vector<std::string> want = {
        "open-error /dev/ttyFAKE0: No such file or directory",
        "open /dev/ttyFAKE0",
        "speed 2400",
        "> D",
        "put-timeout M",
        "< A\\\\\\r\\n\\x01\\~FF ",
        "close",
    };
    EXPECT_EQ(events_of(text), want);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Trace, AppendsAndStops)
{
    ASSERT_EQ(serial_trace_to(file.c_str()), 0);
    serial->speed(0);
    ASSERT_EQ(serial_trace_to(file.c_str()), 0);   // a second start appends
    serial->speed(3);
    ASSERT_EQ(serial_trace_to(nullptr), 0);
    EXPECT_EQ(serial, &fake::port);                 // stopped: the port itself again
    // Reaches the fake only; a "speed" event for index 2 would make the list below one too long.
    serial->speed(2);
    std::string text = read_file(file);
    std::vector<std::string> want = { "speed 9600", "speed 300" };
    EXPECT_EQ(events_of(text), want);
    size_t heads = 0;
    // The p++ steps off the match just found, or find would return it for ever. Two headers show
    // that each start writes one and that the second start did not empty the file.
    for (size_t p = 0; (p = text.find("# glymark", p)) != std::string::npos; p++) heads++;
    EXPECT_EQ(heads, 2u);
}

TEST_F(Trace, FinalSymbolicLinkIsRefusedAndNothingIsTraced)
{
    std::string target = std::string(dir) + "/someone-elses";
    { std::ofstream(target) << "theirs\n"; }
    ASSERT_EQ(symlink(target.c_str(), file.c_str()), 0);
    // The error comes back as an errno value, and the port in use stays as it was.
    EXPECT_EQ(serial_trace_to(file.c_str()), ELOOP);
    EXPECT_EQ(serial, &fake::port);
    serial->speed(0);
    // Unchanged contents rule out both appending through the link and truncating its target.
    EXPECT_EQ(read_file(target), "theirs\n");

    // At start the refusal is told on stderr and the program goes on untraced.
    setenv("GLYMARK_TRACE", file.c_str(), 1);
    // Capturing has to begin before the start call, which is what prints the message.
    testing::internal::CaptureStderr();
    serial_trace_start();
    std::string said = testing::internal::GetCapturedStderr();
    // The environment belongs to the whole process, so the variable is removed before another test
    // can start a trace from it.
    unsetenv("GLYMARK_TRACE");
    EXPECT_NE(said.find("symbolic link"), std::string::npos) << said;
    EXPECT_EQ(serial, &fake::port);
    EXPECT_EQ(read_file(target), "theirs\n");
}

TEST_F(Trace, UnwritablePlaceIsToldAtStart)
{
    // Only dir exists; the directories below it are missing, so the file can't be created.
    setenv("GLYMARK_TRACE", (std::string(dir) + "/no/such/dir/t").c_str(), 1);
    testing::internal::CaptureStderr();
    serial_trace_start();
    std::string said = testing::internal::GetCapturedStderr();
    unsetenv("GLYMARK_TRACE");
    EXPECT_NE(said.find("No such file or directory; no trace is written"), std::string::npos)
        << said;
    EXPECT_EQ(serial, &fake::port);
}

// The disk filling up under a running trace: the descriptor the trace writes to is made
// /dev/full, whose writes fail with ENOSPC as a full disk's do.
void fill_disk_under(const std::string &file)
{
    DIR *d = opendir("/proc/self/fd");
    // An ASSERT in a helper leaves just the helper: the failure is recorded, but the calling test
    // runs on.
    ASSERT_NE(d, nullptr);
    int target = -1;
    while (dirent *e = readdir(d)) {
        char link[300], to[PATH_MAX];
        snprintf(link, sizeof link, "/proc/self/fd/%s", e->d_name);
        // readlink adds no terminating zero, so the length n decides where the string ends. The
        // entries "." and ".." are no links, give -1 and are passed over.
        ssize_t n = readlink(link, to, sizeof to - 1);
        if (n > 0 && std::string(to, (size_t)n) == file) target = atoi(e->d_name);
    }
    closedir(d);
    ASSERT_GE(target, 0) << "no descriptor on " << file;
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    // dup2 puts /dev/full under the number the trace already holds, so its next write fails
    // without the trace having been told. What was written earlier stays in the file.
    ASSERT_EQ(dup2(full, target), target);
    close(full);
}

TEST_F(Trace, AFullDiskStopsTheTraceNotTheWorkAndIsToldAtTheEnd)
{
    ASSERT_EQ(serial_trace_to(file.c_str()), 0);
    EXPECT_EQ(serial->speed(0), 0);
    testing::internal::CaptureStderr();
    trace_tell_stopped(stderr);                     // nothing went wrong yet
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    fill_disk_under(file);
    EXPECT_EQ(serial->put('D', 1000), 1);           // the byte still goes out
    // One failed write is enough to end the trace; the speed call after it reaches the port but
    // leaves no event.
    EXPECT_FALSE(trace_active());
    EXPECT_EQ(serial->speed(3), 0);
    std::vector<std::string> want_calls = { "speed 0", "put D", "speed 3" };
    EXPECT_EQ(fake::calls, want_calls);
    std::vector<std::string> want = { "speed 9600" };
    EXPECT_EQ(events_of(read_file(file)), want);

    testing::internal::CaptureStderr();
    trace_tell_stopped(stderr);
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the trace GLYMARK_TRACE=" + file + " stopped: No space left on device"),
              std::string::npos) << said;

    // A new trace starts with a clean record.
    ASSERT_EQ(serial_trace_to(file.c_str()), 0);
    testing::internal::CaptureStderr();
    trace_tell_stopped(stderr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The program's own start and end: the note comes on stderr when the program exits.
TEST_F(Trace, TheStoppedTraceIsToldWhenTheProgramEnds)
{
    // In this style the child starts the test binary afresh and runs SetUp again, so its directory
    // has another name. The pattern below therefore leaves the path open with .* instead of using
    // file.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block never calls trace_tell_stopped; the note must come from what exit runs on the way
    // out.
    EXPECT_EXIT(
        {
            setenv("GLYMARK_TRACE", file.c_str(), 1);
            serial_trace_start();
            serial->speed(1);
            fill_disk_under(file);
            serial->speed(2);
            exit(0);
        },
        testing::ExitedWithCode(0),
        "the trace GLYMARK_TRACE=.*/session.trace stopped: No space left on device");
}

TEST_F(Trace, AnExistingFileOthersMayReadIsWarnedOfByItsMode)
{
    // A null warning means that stderr must stay empty.
    struct { unsigned mode; const char *warning; } cases[] = {
        { 0644, "has mode 0644: others may read" },
        { 0640, "has mode 0640: others may read" },
        { 0606, "has mode 0606: others may read" },
        { 0600, nullptr },
        { 0400 | 0200, nullptr },
    };
    setenv("GLYMARK_TRACE", file.c_str(), 1);
    for (const auto &k : cases) {
        // Each case needs a new file; on the first round there is none and the failure is ignored.
        unlink(file.c_str());
        { std::ofstream(file) << "# an earlier session\n"; }
        // The mode is set explicitly because the one given at creation depends on the umask.
        ASSERT_EQ(chmod(file.c_str(), k.mode), 0);
        testing::internal::CaptureStderr();
        serial_trace_start();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(trace_active()) << std::oct << k.mode;     // warned, still traced
        if (k.warning)
            EXPECT_NE(said.find(k.warning), std::string::npos) << said;
        else
            EXPECT_EQ(said, "") << std::oct << k.mode;
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, k.mode) << "the user's own file keeps its mode";
        // Stopped here so that trace_active in the next round answers for that round's start, not
        // for this one.
        serial_trace_to(nullptr);
    }
    // A file the trace makes itself is 0600 and says nothing.
    unlink(file.c_str());
    testing::internal::CaptureStderr();
    serial_trace_start();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    unsetenv("GLYMARK_TRACE");
}

}  // namespace
