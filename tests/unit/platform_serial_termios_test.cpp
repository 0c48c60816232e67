// The termios serial port on a real pseudo-terminal: the port list, raw settings,
// bytes both ways, and closing that puts back exactly what was found.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial/serial.h"

namespace {

// Runs serial_termios on one end of a pseudo-terminal while the test plays the device on the
// other. The port opens the slave by name, and the test's own slave descriptor shows the settings
// the port made, because they belong to the terminal and not to a descriptor. The fixture passes
// the name through GLYMARK_PORTS, and ports() has to read it before open() can use an index.
// TearDown closes the port while both ends of the Pty still exist.
struct Pty {
    int master = -1, slave = -1;
    char name[256] = {};
    Pty()
    {
        // EXPECT and not ASSERT, because ASSERT returns from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        // Keeps a read of the master from blocking when nothing has arrived.
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    ~Pty()
    {
        // A test that closes an end itself sets it to -1, so the same descriptor number is not
        // closed twice.
        if (master >= 0) close(master);
        if (slave >= 0) close(slave);
    }
};

bool same_termios(const termios &a, const termios &b)
{
    // Compared field by field, because a memcmp of whole structures would also compare any padding
    // bytes.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

class Termios : public ::testing::Test {
protected:
    Pty pty;
    // The port list is read once and kept, as the program keeps it: read it again for
    // this test's pseudo-terminal, whatever an earlier test listed.
    void SetUp() override
    {
        setenv("GLYMARK_PORTS", pty.name, 1);
        ASSERT_EQ(serial_termios.ports(), 1);
    }
    void TearDown() override
    {
        serial_termios.close();
        unsetenv("GLYMARK_PORTS");
    }
};

TEST(TermiosPorts, ListComesFromTheEnvironmentInOrder)
{
    // The devices need not exist: ports() lists names without opening them. An index just past the
    // end gives an empty string, not a null pointer.
    struct { const char *env; int count; const char *first, *last; } cases[] = {
        { "/dev/a:/dev/b", 2, "/dev/a", "/dev/b" },
        { "/dev/a:/dev/b:/dev/c:/dev/d:/dev/e", 5, "/dev/a", "/dev/e" },
        { "/dev/only", 1, "/dev/only", "/dev/only" },
    };
    for (const auto &k : cases) {
        setenv("GLYMARK_PORTS", k.env, 1);
        ASSERT_EQ(serial_termios.ports(), k.count) << k.env;
        EXPECT_STREQ(serial_termios.path(0), k.first);
        EXPECT_STREQ(serial_termios.path(k.count - 1), k.last);
        EXPECT_STREQ(serial_termios.path(k.count), "");
    }
    unsetenv("GLYMARK_PORTS");
}

TEST_F(Termios, OpenSetsRawAndCloseRestoresExactly)
{
    // Give the line a recognisable cooked state to come back to.
    termios before;
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    // These flags are the opposite of raw mode, so both the change and the return are visible.
    // 4800 baud is not among the port's four speeds, so a speed left over from the port cannot
    // pass for the restored one.
    before.c_lflag |= ICANON | ECHO;
    before.c_iflag |= ICRNL | IXON;
    cfsetispeed(&before, B4800);
    cfsetospeed(&before, B4800);
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &before), 0);
    // Read back because tcsetattr can succeed after making only some of the changes; the
    // comparison needs what the terminal really holds.
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);

    ASSERT_EQ(serial_termios.ports(), 1);
    ASSERT_EQ(serial_termios.open(0), 0);
    ASSERT_EQ(serial_termios.speed(3), 0);
    termios during;
    ASSERT_EQ(tcgetattr(pty.slave, &during), 0);
    EXPECT_EQ(cfgetospeed(&during), (speed_t)B300);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(during.c_iflag & (IXON | ICRNL | ISTRIP), 0u);
    // With these two on and ISTRIP off, a byte with a parity or framing error arrives as 0377, 0
    // and the byte, and a genuine 0377 arrives as two. The port relies on this to tell errors from
    // data.
    EXPECT_EQ(during.c_iflag & (PARMRK | INPCK), (tcflag_t)(PARMRK | INPCK));
    EXPECT_EQ(during.c_cflag & CSIZE, (tcflag_t)CS8);
    EXPECT_EQ(during.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    // Modem control lines are ignored, so a cable without carrier detect still works.
    EXPECT_NE(during.c_cflag & CLOCAL, 0u);

    serial_termios.close();
    termios after;
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(same_termios(before, after));
}

TEST_F(Termios, SpeedsFollowTheIndex)
{
    const speed_t want[4] = { B9600, B2400, B1200, B300 };
    ASSERT_EQ(serial_termios.open(0), 0);
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(serial_termios.speed(i), 0);
        termios t;
        tcgetattr(pty.slave, &t);
        EXPECT_EQ(cfgetispeed(&t), want[i]);
        EXPECT_EQ(cfgetospeed(&t), want[i]);
    }
    // One past the last index is refused with an error number.
    EXPECT_EQ(serial_termios.speed(4), EINVAL);
}

TEST_F(Termios, BytesBothWaysAndMarkedBytesUnmarked)
{
    ASSERT_EQ(serial_termios.open(0), 0);
    ASSERT_EQ(serial_termios.put('D', 100000), 1);
    ASSERT_EQ(serial_termios.put('M', 100000), 1);
    // Read until both are there, for at most a second.
    std::string out;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // The two bytes may come in separate reads, so they are gathered until both are there or the
    // second is over.
    while (out.size() < 2 && std::chrono::steady_clock::now() < end) {
        struct pollfd p = { pty.master, POLLIN, 0 };
        if (poll(&p, 1, 100) <= 0) continue;
        char b[8];
        ssize_t n = read(pty.master, b, sizeof b);
        if (n > 0) out.append(b, (size_t)n);
    }
    EXPECT_EQ(out, "DM");

    // With input marking on, a 0377 from the line arrives doubled and must come out once.
    const unsigned char in[] = { 'A', 0377, 'B', '\r' };
    // Four bytes are sent, but the port's side receives five: A, 0377, 0377, B, CR. The CR also
    // shows that it is not turned into a newline.
    ASSERT_EQ(write(pty.master, in, sizeof in), (ssize_t)sizeof in);
    unsigned char buf[16], err[16];
    int n = 0;
    // The bytes may arrive in pieces. Both pointers move on by n, so err[i] stays with buf[i], and
    // 16 - n is the room left. Twenty waits of 100000 microseconds limit the loop to about two
    // seconds.
    for (int i = 0; i < 20 && n < 4; i++)
        if (serial_termios.wait(100000)) n += serial_termios.get(buf + n, err + n, 16 - n);
    ASSERT_EQ(n, 4);
    EXPECT_EQ(memcmp(buf, in, 4), 0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(err[i], 0) << i;
}

TEST_F(Termios, WaitTimesOutWithoutData)
{
    ASSERT_EQ(serial_termios.open(0), 0);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(serial_termios.wait(150000), 0);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - t0).count();
    // The lower bound allows 10 ms for rounding; the upper one leaves room for a busy machine.
    EXPECT_GE(ms, 140);
    EXPECT_LT(ms, 1000);
}

// When the far side is gone poll() reports hang-up at once; a caller's wait loop
// (wait, then get) must still block for its time instead of spinning.
TEST_F(Termios, WaitOnAHungUpLineDoesNotSpin)
{
    ASSERT_EQ(serial_termios.open(0), 0);
    // This is the master's one descriptor, so closing it hangs up the slave.
    close(pty.master);
    pty.master = -1;
    using clk = std::chrono::steady_clock;
    auto t0 = clk::now();
    auto end = t0 + std::chrono::milliseconds(150);
    int rounds = 0;
    unsigned char buf[16], err[16];
    while (clk::now() < end && rounds < 1000) {
        rounds++;
        // The time left is worked out anew each round, so an early return from wait does not
        // lengthen the whole.
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - clk::now());
        if (serial_termios.wait(left.count())) serial_termios.get(buf, err, 16);
    }
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clk::now() - t0).count();
    EXPECT_GE(ms, 140);
    // A few rounds are allowed, for noticing the hang-up and for a rounded remainder. A spinning
    // loop would reach the cap of 1000 long before 150 ms.
    EXPECT_LE(rounds, 3);
}

TEST_F(Termios, PortsThatCannotBeOpenedSayWhy)
{
    char file[] = "/tmp/glymark-notatty-XXXXXX";
    int f = mkstemp(file);
    ASSERT_GE(f, 0);
    close(f);
    // Three kinds of failure in list order: a name that does not exist, an ordinary file that
    // opens but is no terminal, and a real terminal that will be locked.
    std::string env = std::string("/nonexistent/ttyX:") + file + ":" + pty.name;
    setenv("GLYMARK_PORTS", env.c_str(), 1);
    ASSERT_EQ(serial_termios.ports(), 3);
    EXPECT_EQ(serial_termios.open(0), ENOENT);
    EXPECT_EQ(serial_termios.open(1), ENOTTY);

    // Another program holding the port.
    int other = open(pty.name, O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    // A flock lock belongs to the open file description, so this second open conflicts with the
    // port's own even within one process.
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    EXPECT_EQ(serial_termios.open(2), EBUSY);
    // Closing drops the lock. The same index must then open, which also shows that the refused
    // attempts left the port usable.
    close(other);
    EXPECT_EQ(serial_termios.open(2), 0);
    unlink(file);
}

}  // namespace
