// The meter behind the program's serial interface: the tests' simulated port on the
// virtual clock, and the metersim executable on a real pseudo-terminal.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "metersim_pty.h"
#include "metersim_wire.h"
#include "virtual_clock.h"
#include "platform/serial/serial.h"
#include "sim_serial.h"

// Reads from the installed port until a CR that ends a line not ending in T or P.
static std::string read_reply(int64_t timeout_us)
{
    std::string line;
    uint64_t end = clock_us() + (uint64_t)timeout_us;
    while (clock_us() < end) {
        // No byte before the deadline ends the loop, and a part line collected so far is given up
        // for "".
        if (!serial->wait((int64_t)(end - clock_us()))) break;
        unsigned char b[64], e[64];
        int n = serial->get(b, e, (int)sizeof b);
        for (int i = 0; i < n; i++) {
            line += (char)b[i];
            if (b[i] == '\r') {
                // An idle line is dropped and reading goes on towards the same deadline. On a
                // reply, bytes that came after its CR in the same batch are lost.
                if (!Wire::idle(line)) return line;
                line.clear();
            }
        }
    }
    return "";
}

class SimPort : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so neither the simulated port nor the virtual clock carries
    // over into the next test.
    void TearDown() override
    {
        sim_serial_stop();
        clock_virtual(false);
    }
};

TEST_F(SimPort, OffersItsPortsAndFailsOpensAsTold)
{
    SimPorts cfg;
    // Five ports are numbered 0 to 4, so path(5) is the first past the end and gives an empty
    // string. Port 1 exists but refuses to open; port 7 does not exist.
    cfg.ports = 5;
    cfg.meter_port = 2;
    cfg.open_errno[1] = EBUSY;
    sim_serial_start(metersim::default_scenario(), cfg);
    EXPECT_EQ(serial, &serial_sim);
    EXPECT_EQ(serial->ports(), 5);
    EXPECT_STRNE(serial->path(4), "");
    EXPECT_STREQ(serial->path(5), "");
    EXPECT_EQ(serial->open(1), EBUSY);
    EXPECT_EQ(serial->open(7), ENODEV);
    EXPECT_EQ(serial->open(0), 0);
    EXPECT_EQ(sim_open_port(), 0);
    serial->speed(0);
    // No meter on port 0: a wait spends its whole timeout.
    uint64_t t0 = clock_us();
    EXPECT_EQ(serial->wait(3000000), 0);
    // The virtual clock moves by exactly the timeout, so this takes no real three seconds and can
    // be compared for equality.
    EXPECT_EQ(clock_us() - t0, 3000000u);
    serial->close();
    EXPECT_EQ(sim_open_port(), -1);
}

TEST_F(SimPort, CommandAndReplyOnTheVirtualClock)
{
    SimPorts cfg;
    cfg.ports = 2;
    cfg.meter_port = 1;
    sim_serial_start(metersim::default_scenario(), cfg);
    ASSERT_EQ(serial->open(1), 0);
    // speed() takes an index, not a rate: 3 is 300 baud and 0 is 9600.
    ASSERT_EQ(serial->speed(3), 0);                     // 300 baud: the meter is at 9600
    EXPECT_EQ(sim_host_baud(), 300);
    uint64_t t0 = clock_us();
    for (char c : std::string("DMF")) EXPECT_EQ(serial->put((unsigned char)c, 1000000), 1);
    // 10 bits at 300 baud are 33333.3 us, rounded up to 33334 for each byte, so 100002 us in all.
    EXPECT_EQ(clock_us() - t0, 3u * 33334u);            // 10 bits at 300 baud each
    EXPECT_EQ(read_reply(5000000), "");
    // Bytes sent at the wrong speed must not reach the meter as a command, so there is neither a
    // reply nor a log entry.
    EXPECT_TRUE(sim_meter().log().empty());

    ASSERT_EQ(serial->speed(0), 0);                     // 9600
    for (char c : std::string("DMF")) serial->put((unsigned char)c, 1000000);
    // Taken again after the command has gone out, so that only the reply is timed.
    t0 = clock_us();
    std::string r = read_reply(5000000);
    EXPECT_TRUE(tail_ok(r)) << r;
    EXPECT_EQ(r.substr(9, 8), " 5/19/96");
    // The reply's 37 bytes took their time on the wire, and no more than a little over.
    EXPECT_GE(clock_us() - t0, 37u * 1041u);
    EXPECT_LT(clock_us() - t0, 37u * 1042u + 5000u);
    // One entry, not two: the "DMF" sent at 300 baud left no trace.
    ASSERT_EQ(sim_meter().log().size(), 1u);
    EXPECT_EQ(sim_meter().log()[0], "DMF");
}

TEST_F(SimPort, IdleLinesArriveForTheSpeedSearch)
{
    sim_serial_start(metersim::default_scenario());
    ASSERT_EQ(serial->open(0), 0);
    serial->speed(0);
    int lines = 0;
    uint64_t end = clock_us() + 5500000;                // 100 ticks
    // The time is checked before the subtraction, which is unsigned and would wrap once past the
    // end. A wait that times out also ends the loop.
    while (clock_us() < end && serial->wait((int64_t)(end - clock_us()))) {
        unsigned char b[64], e[64];
        int n = serial->get(b, e, (int)sizeof b);
        // Each line ends in one CR, so counting CRs counts lines, even when a line is split
        // between two reads.
        for (int i = 0; i < n; i++) lines += b[i] == '\r';
    }
    EXPECT_GE(lines, 2);
}

// Real time here: a real pty and a real process.
static std::string pty_reply(int fd, int ms)
{
    std::string line;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now()).count();
        if (left <= 0) break;
        struct pollfd p = {fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the time left is worked out
        // again, so the deadline does not move.
        if (poll(&p, 1, (int)left) <= 0) continue;
        char b[256];
        ssize_t n = read(fd, b, sizeof b);
        // A failed read gives -1 and an ended one 0; both skip this loop.
        for (ssize_t i = 0; i < n; i++) {
            line += b[i];
            if (b[i] == '\r') {
                if (!Wire::idle(line)) return line;
                line.clear();
            }
        }
    }
    return "";
}

TEST(MetersimPty, AnswersOnItsPseudoTerminal)
{
    // METERSIM_BIN, else the simulator built beside this test.
    std::string exe;
    if (const char *env = getenv("METERSIM_BIN")) exe = env;
    // An empty METERSIM_BIN is treated like an unset one.
    if (exe.empty()) {
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) {
            // readlink adds no terminating zero, so the length it returns is used.
            exe.assign(self, (size_t)n);
            exe = exe.substr(0, exe.rfind('/')) + "/metersim";
        }
    }
    if (access(exe.c_str(), X_OK) != 0) GTEST_SKIP() << "no metersim executable at " << exe;
    const char *bin = exe.c_str();
    char logname[] = "/tmp/metersim_log_XXXXXX";
    // mkstemp writes the real name over the X's, which is why logname is an array and not a
    // pointer to a literal. The descriptor is closed because the simulator is given the name.
    int lfd = mkstemp(logname);
    ASSERT_GE(lfd, 0);
    close(lfd);
    std::string path;
    int out = -1;
    pid_t pid = start_metersim(bin, {"-l", logname}, -1, &path, &out);
    ASSERT_GT(pid, 0);
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

    int fd = open_slave(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "DMF", 3), 3);
    std::string r = pty_reply(fd, 2000);
    EXPECT_TRUE(tail_ok(r)) << r;
    EXPECT_EQ(r.substr(0, 1), "F");
    EXPECT_EQ(r.substr(9, 8), " 5/19/96");
    // Closing the port and opening it again: the simulator is still there.
    close(fd);
    fd = open_slave(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "DMSR?", 5), 5);
    r = pty_reply(fd, 2000);
    EXPECT_TRUE(tail_ok(r)) << r;
    EXPECT_EQ(r.substr(7, 4), "9600");
    // At another speed it hears nothing.
    struct termios t;
    // Changes only the speed and keeps the raw settings open_slave() made.
    tcgetattr(fd, &t);
    cfsetispeed(&t, B2400);
    cfsetospeed(&t, B2400);
    tcsetattr(fd, TCSANOW, &t);
    // The erase command sent at 2400 baud must get no answer, and its absence from the log at the
    // end shows it was not taken as a command.
    ASSERT_EQ(write(fd, "DMZ", 3), 3);
    EXPECT_EQ(pty_reply(fd, 700), "");
    close(fd);

    kill(pid, SIGTERM);
    int status = 0;
    // Waits for the process to end before the log is read, so the file is complete by then.
    waitpid(pid, &status, 0);
    // A normal exit with status 0 means the simulator handles SIGTERM itself; a process killed by
    // the signal would fail WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(out);
    FILE *f = fopen(logname, "r");
    ASSERT_NE(f, nullptr);
    char buf[256] = {};
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    unlink(logname);
    // Both commands are there in order, one on each side of the port's closing and reopening.
    EXPECT_EQ(std::string(buf, n), "DMF\nDMSR?\n");
}
