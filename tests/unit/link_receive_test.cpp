// The receive rules applied to each byte from the meter, and the pump that feeds them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/port.h"
#include "platform/serial/serial.h"

namespace {

// Drives new_handler byte by byte and checks what it leaves in shared globals: the lines counted
// in rec_msg, the store position in rec_buff_ind and the buffer that buff_select picks. The table
// covers ordinary lines and the overflow tests overlong ones, while the pump tests run link_pump
// over a scripted port to see that bytes arrive with their error marks. As the state is global,
// reset has to come before the first byte of a test.
struct Byte { unsigned char c; int err; };

void reset(uint8_t select, uint8_t trap, uint8_t setup)
{
    buff_select = select;
    rec_trap = trap;
    init_proc = setup;
    rec_msg = 0;
    rec_buff_ind = 0;
    // The # fill makes bytes that were never written show up in the comparisons.
    memset(msg_buff, '#', sizeof msg_buff);
    memset(dump_buff, '#', sizeof dump_buff);
}

void feed(const std::string &s, int err = 0)
{
    for (unsigned char c : s) new_handler(c, err);
}

const unsigned char *active(void) { return buff_select == 1 ? msg_buff : dump_buff; }

struct Case {
    const char *name;
    uint8_t select, trap, setup;
    const char *input;       // '~' marks the next byte as received with an error
    unsigned msg, ind;
    const char *stored;      // the buffer from index 0 on
};

const Case cases[] = {
    { "reply_drops_T_line",       1, 1, 0, "12:00T\rOK\r",  1, 3, "OK\r" },
    { "reply_drops_P_line",       1, 1, 0, "12:00P\rOK\r",  1, 3, "OK\r" },
    { "reply_keeps_lowercase_t",  1, 1, 0, "ABt\r",          1, 4, "ABt\r" },
    { "setup_counts_T_and_P",     1, 3, 1, "AT\rBP\rC\r",    3, 8, "AT\rBP\rC\r" },
    // The dump: every kept line stored with CR LF; display lines ('T', 'P'), empty
    // lines and noise shorter than a line tail set aside; control bytes left out.
    { "dump_sets_aside_T_and_P",  2, 5, 0, "D \"9:15 AM\"T\rH0001\rD \"SUN\"P\r", 1, 7, "H0001\r\n" },
    { "dump_cr_only",             2, 5, 0, "H0001\rR0002\r", 2, 14, "H0001\r\nR0002\r\n" },
    { "dump_lf_only",             2, 5, 0, "H0001\nR0002\n", 2, 14, "H0001\r\nR0002\r\n" },
    { "dump_cr_cr_lf",            2, 5, 0, "H0001\r\r\nR0002\r\r\n", 2, 14, "H0001\r\nR0002\r\n" },
    { "dump_empty_lines",         2, 5, 0, "\r\nH0001\r\n\r\n\nR0002\r\n", 2, 14, "H0001\r\nR0002\r\n" },
    { "dump_short_noise_line",    2, 5, 0, "H0001\r@#\nR0002\r\n", 2, 14, "H0001\r\nR0002\r\n" },
    { "dump_stray_joins_next",    2, 5, 0, "H0001\r\n@#R0002\r\n", 2, 16, "H0001\r\n@#R0002\r\n" },
    { "dump_control_bytes_out",   2, 5, 0, "H00\x01" "01\r\nR\x7f" "0002\r\n", 2, 15, "H0001\r\nR\x7f" "0002\r\n" },
    { "dump_idle_tail_first",     2, 5, 0, "AM\"T\rH0001\r\n", 1, 7, "H0001\r\n" },
    { "trap_zero_stores_nothing", 1, 0, 0, "ABC\r",          0, 0, "####" },
    { "stops_at_trap",            1, 1, 0, "A\rB\r",         1, 2, "A\r##" },
    { "stops_at_trap_in_dump",    2, 2, 0, "H0001\rR0002\rX0003\r", 2, 14, "H0001\r\nR0002\r\n##" },
    { "lone_cr_is_counted",       1, 1, 0, "\r",             1, 1, "\r#" },
    { "error_byte_dropped",       1, 1, 0, "A~XB\r",         1, 3, "AB\r#" },
    { "error_cr_not_a_line_end",  1, 1, 0, "A~\rB\r",        1, 3, "AB\r#" },
    { "T_line_during_setup_only", 1, 3, 0, "T\rAT\rB\r",     1, 2, "B\r" },
};

class ReceiveRules : public ::testing::TestWithParam<Case> {};

TEST_P(ReceiveRules, StoresAndCounts)
{
    const Case &k = GetParam();
    reset(k.select, k.trap, k.setup);
    int err = 0;
    for (const char *p = k.input; *p; p++) {
        // The mark itself is not fed; it flags just the one byte after it.
        if (*p == '~') { err = 1; continue; }
        new_handler((unsigned char)*p, err);
        err = 0;
    }
    EXPECT_EQ(rec_msg, k.msg);
    EXPECT_EQ(rec_buff_ind, k.ind);
    // Only the length of stored is compared, so a # at its end proves that nothing was written
    // past the line.
    EXPECT_EQ(std::string((const char *)active(), strlen(k.stored)), k.stored);
}

INSTANTIATE_TEST_SUITE_P(Table, ReceiveRules, ::testing::ValuesIn(cases),
                         [](const auto &info) { return std::string(info.param.name); });

// A NUL is a byte like any other control byte: it ends neither the line nor the dump.
TEST(ReceiveDump, NulIsLeftOutOfItsLineAndEndsNothing)
{
    reset(2, 3, 0);
    feed(std::string("H00\0" "01\r\nR\0" "0002\r\n", 16));
    EXPECT_EQ(rec_msg, 2);
    EXPECT_EQ(std::string((const char *)dump_buff, rec_buff_ind), "H0001\r\nR0002\r\n");
}

// Lines after the wanted ones are not stored but counted, by the same rules.
TEST(ReceiveDump, LinesAfterTheWantedOnesAreCounted)
{
    reset(2, 2, 0);
    dump_over = 0;
    feed("H0001\r\nR0002\r\nR0003\r\nD \"9:15 AM\"T\r\r\nR0004\r");
    EXPECT_EQ(rec_msg, 2);
    EXPECT_EQ(dump_over, 2);
    EXPECT_EQ(std::string((const char *)dump_buff, rec_buff_ind), "H0001\r\nR0002\r\n");
    reset(1, 1, 0);                      // the reply buffer counts nothing after its line
    dump_over = 0;
    feed("OK\rR0003\r");
    EXPECT_EQ(dump_over, 0);
}

// An overlong line keeps overwriting the last byte of its buffer and is still counted.
TEST(ReceiveOverflow, ReplyBufferLastByteOverwritten)
{
    // 102 bytes go in for 80 places: the index stops at 79, where each further byte replaces the
    // one before, so the return ends up there and Z is lost.
    reset(1, 1, 0);
    feed(std::string(100, 'x') + "Z\r");
    EXPECT_EQ(rec_buff_ind, 79);
    EXPECT_EQ(rec_msg, 1);
    EXPECT_EQ(msg_buff[79], '\r');
    EXPECT_EQ(msg_buff[78], 'x');
}

TEST(ReceiveOverflow, DumpBufferLastByteOverwritten)
{
    reset(2, 2, 0);
    feed(std::string(13200, 'y') + "Q\r");
    EXPECT_EQ(rec_buff_ind, 13099);
    EXPECT_EQ(rec_msg, 1);
    EXPECT_EQ(dump_buff[13099], '\r');
    EXPECT_EQ(dump_buff[13098], 'y');
    feed("A0001\r");   // the next line still lands on the last byte and is counted
    EXPECT_EQ(rec_msg, 2);
    EXPECT_EQ(rec_buff_ind, 13099);
}

// A port that hands out bytes from a fixed script, some marked as bad.
std::string fake_data;
// Must be as long as fake_data, since f_get reads both at the same position; ! marks a bad byte.
std::string fake_err;
size_t fake_pos;
int fake_waits;

// Ignores the timeout and returns at once; the count shows whether the pump waited.
int f_wait(int64_t) { fake_waits++; return fake_pos < fake_data.size(); }
int f_get(unsigned char *buf, unsigned char *err, int cap)
{
    int n = 0;
    while (n < cap && fake_pos < fake_data.size()) {
        buf[n] = (unsigned char)fake_data[fake_pos];
        err[n] = fake_err[fake_pos] == '!';
        n++;
        fake_pos++;
        // The five bytes of the first pump test thus come as three and then two, so its line is
        // pieced together across calls.
        if (n == 3) break;              // hand out a few at a time
    }
    return n;
}
int f_ports(void) { return 1; }
const char *f_path(int) { return "/dev/fake"; }
int f_open(int) { return 0; }
int f_speed(int) { return 0; }
int f_put(unsigned char, int64_t) { return 1; }
void f_close(void) {}
const SerialOps fake = { f_ports, f_path, f_open, f_speed, f_put, f_wait, f_get, f_close };

TEST(LinkPump, FeedsBytesWithTheirErrorMarks)
{
    serial_use(&fake);
    fake_data = "AB?C\r";
    fake_err  = "  !  ";
    fake_pos = 0;
    reset(1, 1, 0);
    // The limit of ten rounds makes a line that is never counted fail the check below instead of
    // looping forever.
    for (int i = 0; i < 10 && rec_msg == 0; i++) link_pump(1000);
    EXPECT_EQ(rec_msg, 1);
    EXPECT_EQ(std::string((const char *)msg_buff, rec_buff_ind), "ABC\r");
    serial_use(nullptr);
}

TEST(LinkPump, ZeroTimeoutTakesOnlyWhatIsWaiting)
{
    serial_use(&fake);
    fake_data = "";
    fake_err = "";
    fake_pos = 0;
    fake_waits = 0;
    reset(1, 1, 0);
    link_pump(0);
    EXPECT_EQ(fake_waits, 0);            // it does not block in wait()
    EXPECT_EQ(rec_buff_ind, 0);
    serial_use(nullptr);
}

}  // namespace
