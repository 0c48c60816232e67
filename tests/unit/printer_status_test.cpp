// Printer states to status bits (CUPS reasons, device registers) and the choice of
// printer from GLYMARK_PRINTER's value.
#include <gtest/gtest.h>

#include <string>

#include "platform/printer/printer.h"

namespace {

TEST(PrinterReasons, EveryKeywordOfTheTableBySeverity)
{
    ASSERT_GE(printer_reason_count, 4);
    for (int i = 0; i < printer_reason_count; i++) {
        const PrinterReason &r = printer_reasons[i];
        std::string kw = r.keyword;
        SCOPED_TRACE(kw);
        unsigned char weak = r.any_severity ? r.bits : 0;
        EXPECT_EQ(cups_state_bits(3, kw.c_str(), true), r.bits);
        EXPECT_EQ(cups_state_bits(3, (kw + "-error").c_str(), true), r.bits);
        EXPECT_EQ(cups_state_bits(3, (kw + "-warning").c_str(), true), weak);
        EXPECT_EQ(cups_state_bits(3, (kw + "-report").c_str(), true), weak);
        // Among others, and while the queue is printing.
        EXPECT_EQ(cups_state_bits(4, ("none," + kw + ",connecting-to-device").c_str(), true),
                  r.bits);
    }
}

TEST(PrinterReasons, TheFaultsTheProgramTells)
{
    struct { const char *reasons; int state; bool accepting; unsigned char bits; } cases[] = {
        { "none", 3, true, 0 },
        { "", 4, true, 0 },
        { "media-empty-error", 3, true, PRN_NOPAPER },
        { "media-needed", 3, true, PRN_NOPAPER },
        { "media-empty-warning", 3, true, 0 },        // low, not out
        { "offline-report", 3, true, PRN_TIMEOUT },   // how CUPS says it gets no answer
        { "timed-out-error", 4, true, PRN_TIMEOUT },
        { "none", 5, true, PRN_TIMEOUT },             // a stopped queue
        { "paused", 5, true, PRN_TIMEOUT },
        { "none", 3, false, PRN_IOERR },              // it refuses jobs
        { "door-open-error", 3, true, PRN_IOERR },    // other errors
        { "toner-empty-error", 4, true, PRN_IOERR },
        { "toner-low-warning", 3, true, 0 },
        { "cups-waiting-for-job-completed", 4, true, 0 },
        { "connecting-to-device", 4, true, 0 },
        { "media-empty-error,offline-report,door-open-error", 3, true,
          PRN_NOPAPER | PRN_TIMEOUT | PRN_IOERR },
        { "media-emptyish-error", 3, true, PRN_IOERR },   // a keyword is matched whole
        { "-error", 3, true, PRN_IOERR },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.reasons << " state " << c.state);
        EXPECT_EQ(cups_state_bits(c.state, c.reasons, c.accepting), c.bits);
    }
    EXPECT_EQ(cups_state_bits(3, nullptr, true), 0);
}

// What the error box says of a queue at fault: the first faulting keyword, else the state.
TEST(PrinterReasons, TheReasonTheBoxNames)
{
    struct { const char *reasons; int state; bool accepting; const char *text; } cases[] = {
        { "media-empty-error", 4, true, "out of paper" },
        { "media-jam-error", 4, true, "paper jam" },
        { "offline-report", 4, true, "printer offline" },
        { "timed-out", 4, true, "printer unreachable" },
        { "connecting-to-device,media-needed", 4, true, "out of paper" },
        { "toner-low-warning,media-jam,media-empty", 4, true, "paper jam" },
        { "toner-empty-error", 3, true, "printer error" },
        { "none", 5, true, "queue stopped" },
        { "none", 3, false, "queue rejects jobs" },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.reasons);
        EXPECT_STREQ(cups_state_reason(c.state, c.reasons, c.accepting), c.text);
    }
}

TEST(PrinterDevice, StatusRegisterToTheBiosByte)
{
    struct { int raw; unsigned char fault; } cases[] = {
        { 0xD8, 0 },                          // not busy, no ack, selected, no error
        { 0x18, 0 },                          // a USB printer: selected, no error
        { 0x58, 0 },                          // busy
        { 0xD0, PRN_IOERR },                  // nError low
        { 0xF8, PRN_NOPAPER },                // paper empty
        { 0xE0, PRN_NOPAPER | PRN_IOERR },    // off line: not selected, error, no paper
        { 0xDF, 0 },                          // the low bits are no status
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "raw 0x" << std::hex << c.raw);
        EXPECT_EQ(lp_status_bits(c.raw) & PRN_FAULT, c.fault);
    }
    EXPECT_EQ(lp_status_bits(0xD8), PRN_READY);
    EXPECT_EQ(lp_status_bits(0x98) & PRN_ACK, PRN_ACK);   // nAck low: acknowledging
}

TEST(PrinterChoice, FromTheSetting)
{
    std::string q127(127, 'q'), q128(128, 'q');
    struct { const char *setting; const PrinterOps *ops; } cases[] = {
        { nullptr, &printer_auto },
        { "", &printer_cups },                     // the default destination
        { "Office_Laser-2", &printer_cups },
        { q127.c_str(), &printer_cups },
        { q128.c_str(), &printer_none },
        { "file:/tmp/out.prn", &printer_file },
        { "file:", &printer_none },
        { "/dev/usb/lp0", &printer_device },
        { "/dev/lp0", &printer_device },
        { "a/b", &printer_none },
        { "a b", &printer_none },
        { "q#1", &printer_none },
        { "q?x=1", &printer_none },
        { "it's", &printer_none },
        { "tab\there", &printer_none },
        { "back\\slash", &printer_none },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "(unset)");
        printer_choose(c.setting);
        EXPECT_EQ(printer, c.ops);
    }
    printer_use(nullptr);
    EXPECT_EQ(printer, &printer_none);
}

// What a queue with a driver gets: CP437 as UTF-8, the line ends, the tab and the
// form feed kept, other control characters left out.
TEST(PrinterText, Cp437AsUtf8WithThePageBreakKept)
{
    struct { std::string in, out; } cases[] = {
        { "\n\rWED  05/01/93  08:00:00 AM     80\r\n\f", "\n\rWED  05/01/93  08:00:00 AM     80\r\n\f" },
        { "a\tb", "a\tb" },
        { "\x81\x82\x84", "\u00fc\u00e9\u00e4" },            // two-byte forms
        { "\xB3\xC4\xDB\xE1\xF8\xFF", "\u2502\u2500\u2588\u00df\u00b0\u00a0" },
        { "\x9E\xE6\xFB", "\u20a7\u00b5\u221a" },            // three-byte forms
        { std::string("x\0y", 3), "xy" },
        { "\x1B" "E\x07\x01\x7F" "z", "Ez" },                // printer commands, DEL
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.out);
        std::string out(c.in.size() * 3, '?');
        size_t n = printer_text((const unsigned char *)c.in.data(), (int)c.in.size(), &out[0]);
        EXPECT_EQ(out.substr(0, n), c.out);
    }
    // Every upper-half byte is one character of two or three bytes, none of them ASCII.
    for (int b = 0x80; b < 0x100; b++) {
        unsigned char in = (unsigned char)b;
        char out[3];
        size_t n = printer_text(&in, 1, out);
        EXPECT_TRUE(n == 2 || n == 3) << b;
        EXPECT_EQ((unsigned char)out[0] & 0xC0, 0xC0) << b;
    }
}

} // namespace
