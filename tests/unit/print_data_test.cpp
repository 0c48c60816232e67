// Printing on the headless console with the fake printer and the virtual clock: the
// bytes of a printout, the boxes, the 90-tick wait with its retry box, and cancelling.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fake_printer.h"
#include "virtual_clock.h"
#include "files/datafile.h"
#include "files_data.h"
#include "headless.h"
#include "platform/clock/clock.h"
#include "platform/printer/printer.h"
#include "present/present.h"
#include "readings/table.h"

namespace {

const std::string DOWNLOAD_TITLE =
    std::string(24, ' ') + "PRINTOUT OF DOWNLOAD DATA\r\n\r\n";
std::string file_title(const std::string &name8)
{
    return std::string(20, ' ') + "PRINTOUT OF DATA FILE: " + name8 + "\r\n\r\n";
}

constexpr double TICK_US = 1e6 / TICKS_PER_SEC;

// A text centred in the 39 columns inside the print box.
std::string centred(const std::string &text, int width = 39)
{
    std::string row(width, ' ');
    row.replace((size_t)(width / 2 - (int)text.size() / 2), text.size(), text);
    return row;
}

bool print_box_up(void) { return _wrec && _wrec->srow == 7 && _wrec->scol == 20; }
bool error_box_up(void) { return _wrec && _wrec->srow == 8 && _wrec->scol == 25; }

class Print : public ::testing::Test {
protected:
    std::string hdr = make_header(HdrSpec{ .min = "95", .max = "150", .avg = "121" });
    std::string recs = day_record(3, 10, 150) + day_record(2, 5, 120) +
                       make_record("05/01/93", "07:00:00", "AM", "  95", "CHK", "   ", "FASTING");
    std::string end_message;            // row 5 of the print box when its pause began
    uint64_t end_shown_us = 0;

    void SetUp() override
    {
        restart();
        load_table(hdr, recs);
        buff_status = BUFF_DOWNLOADED;
        memcpy(file_name, "            ", 13);
    }
    // A fresh console and printer, and the watch for the closing message.
    void restart(void)
    {
        headless_start(true);
        fake_printer_start();
        end_message.clear();
        // The pause at the end shows the box with its closing message.
        hl_watch_flushes([this] {
            if (print_box_up() && hl_window_row(5).find("Printing ") != std::string::npos &&
                hl_window_row(5).find("Escape") == std::string::npos && end_message.empty()) {
                end_message = hl_window_row(5);
                end_shown_us = clock_us();
            }
        });
    }
    void TearDown() override { fake_printer_stop(); }

    std::string whole(const std::string &title) { return "\n\r" + title + hdr + recs + "\f"; }
};

const std::string COMPLETED = centred("     Printing  Completed     ");
const std::string CANCELED = centred("      Printing Canceled       ");

TEST_F(Print, TheBoxesAndTheirTexts)
{
    std::string first, printing, blank_attrs;
    unsigned char first_attr = 0;
    hl_on_wait([&] {
        first = hl_window_text();
        first_attr = hl_attr(8, 21);
    });
    hl_key(HK_ENTER);
    fp_on_put([&](size_t n) {
        if (n != 3)
            return;                     // the first character after the opening LF CR
        printing = hl_window_text();
        for (int c = 0; c < 39; c++)
            blank_attrs += (char)hl_attr(8 + 4, 21 + c);
    });
    print_data();

    std::vector<std::string> rows(8, std::string(39, ' '));
    rows[2] = centred("Ready to begin printing data");
    rows[4] = centred("Press any key to start, or");
    rows[5] = centred("press Escape to cancel");
    std::string want;
    for (size_t r = 0; r < rows.size(); r++)
        want += (r ? "\n" : "") + rows[r];
    EXPECT_EQ(first, want);
    EXPECT_EQ(first_attr, 0x5F);

    rows[2] = centred(" Printing Data - Please Wait ");
    rows[4] = std::string(39, ' ');
    rows[5] = centred("Press Escape to stop printing");
    want.clear();
    for (size_t r = 0; r < rows.size(); r++)
        want += (r ? "\n" : "") + rows[r];
    EXPECT_EQ(printing, want);
    // Row 4 is blanked with 35 blanks in black on magenta, centred.
    EXPECT_EQ(blank_attrs, std::string(2, '\x5F') + std::string(35, '\x50') + std::string(2, '\x5F'));

    EXPECT_EQ(end_message, COMPLETED);
    EXPECT_EQ(clock_us() - end_shown_us, 2000000u);   // the closing pause
    EXPECT_EQ(_wrec, nullptr);
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(Print, TheTitleNamesTheDownloadOrTheDataFile)
{
    struct { int state; const char *name; std::string title; } cases[] = {
        { BUFF_EMPTY, "            ", DOWNLOAD_TITLE },
        { BUFF_DOWNLOADED, "            ", DOWNLOAD_TITLE },
        { BUFF_SAVED, "GL051993.DAT", file_title("GL051993") },
        { BUFF_READ, "AB      .DAT", file_title("AB      ") },
        { BUFF_APPENDED, "GL0520  .DAT", file_title("GL0520  ") },
        { BUFF_APPENDED_CUT, "X       .DAT", file_title("X       ") },
        { BUFF_DOWNLOADED, "ZZZZZZZZ.DAT", DOWNLOAD_TITLE },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " name " << c.name);
        fake_printer_start();
        buff_status = (uint16_t)c.state;
        memcpy(file_name, c.name, 13);
        hl_key(HK_ENTER);
        print_data();
        EXPECT_EQ(fp_bytes(), whole(c.title));
        EXPECT_EQ(fp_inits(), 1);
        EXPECT_EQ(fp_finishes(), 1);
        EXPECT_EQ(fp_bytes_at_finish(), fp_bytes().size());   // the form feed went before
    }
}

TEST_F(Print, AFileReadTableByteForByte)
{
    auto old = std::filesystem::current_path();
    char tmpl[] = "/tmp/glymark-print-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::filesystem::current_path(tmpl);
    std::string recs20;
    for (int i = 0; i < 20; i++)
        recs20 += day_record(1 + i, i, 80 + 3 * i);
    std::ofstream("GL051993.DAT", std::ios::binary) << hdr + recs20;

    buff_status = BUFF_EMPTY;
    hl_key(HK_ENTER);                   // the one file in the list
    read_file();
    ASSERT_EQ(buff_status, BUFF_READ);
    ASSERT_EQ(num_recs, 20);
    hl_key(HK_ENTER);
    print_data();
    EXPECT_EQ(fp_bytes(), "\n\r" + file_title("GL051993") + hdr + recs20 + "\f");
    EXPECT_EQ(end_message, COMPLETED);

    std::filesystem::current_path(old);
    std::filesystem::remove_all(tmpl);
}

TEST_F(Print, AnEmptyTablePrintsTitleHeaderAndFormFeed)
{
    recs.clear();
    load_table(hdr, recs);
    hl_key(HK_ENTER);
    print_data();
    EXPECT_EQ(fp_bytes(), "\n\r" + DOWNLOAD_TITLE + hdr + "\f");
    EXPECT_EQ(end_message, COMPLETED);
}

TEST_F(Print, TheTableUpToItsZeroWithATrailingPartialRecord)
{
    // A file of three records and 40 characters: the table text keeps the 40 before its
    // zero and the save writes them; the printout carries them too.
    const std::string part = "WED  05/01/93  06:30:00 AM     88       ";
    ASSERT_EQ(part.size(), 40u);
    memcpy(disp_buff + recs.size(), part.c_str(), part.size() + 1);
    ASSERT_EQ(num_recs, 3);
    hl_key(HK_ENTER);
    print_data();
    EXPECT_EQ(fp_bytes(), "\n\r" + DOWNLOAD_TITLE + hdr + recs + part + "\f");
}

TEST_F(Print, EscapeOrTheRightButtonInTheFirstBoxSendsNothing)
{
    for (int right_button = 0; right_button < 2; right_button++) {
        SCOPED_TRACE(right_button ? "right button" : "Escape");
        fake_printer_start();
        ASSERT_EQ(msinit(), 1);
        if (right_button)
            hl_click(10, 30, 1);
        else
            hl_key(HK_ESC);
        print_data();
        EXPECT_EQ(fp_inits(), 0);
        EXPECT_EQ(fp_reads(), 0);
        EXPECT_EQ(fp_finishes(), 0);
        EXPECT_EQ(fp_bytes(), "");
        EXPECT_EQ(_wrec, nullptr);
    }
    EXPECT_EQ(hl_waits(), 2);           // each box waited once, nothing else did
}

// A printer that reports `status` from the start: a fault bit opens the error box
// 90 ticks after printing began; Escape there leaves the opening LF CR at most.
TEST_F(Print, APrinterAtFaultFromTheStart)
{
    struct { unsigned char status; bool fault; } cases[] = {
        { PRN_TIMEOUT, true }, { PRN_IOERR, true }, { PRN_NOPAPER, true },
        { PRN_TIMEOUT | PRN_IOERR | PRN_NOPAPER | PRN_READY, true },
        { PRN_READY, false }, { 0x00, false },
        { PRN_SELECTED | PRN_ACK, false },   // busy, acknowledging: not looked at
        { (unsigned char)~PRN_FAULT, false },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "status 0x" << std::hex << (int)c.status);
        restart();
        uint64_t start_us = 0, box_us = 0;
        std::string box;
        unsigned char box_attr = 0;
        fp_status([&](int read, uint32_t) {
            if (read == 0)
                start_us = clock_us();
            return c.status;
        });
        hl_key(HK_ENTER);
        hl_on_wait([&] {
            box_us = clock_us();
            if (error_box_up()) {
                box = hl_window_text();
                box_attr = hl_attr(9, 26);
            }
        });
        hl_key(HK_ESC);
        print_data();
        if (c.fault) {
            // Rows 8-15, columns 25-55: 29 columns inside.
            std::vector<std::string> rows(6, std::string(29, ' '));
            rows[1] = centred("Printer Error", 29);
            rows[3] = centred("Press any key to retry", 29);
            rows[4] = centred("or Escape to cancel", 29);
            std::string want;
            for (size_t r = 0; r < rows.size(); r++)
                want += (r ? "\n" : "") + rows[r];
            EXPECT_EQ(box, want);
            EXPECT_EQ(box_attr, 0x4F);
            double ticks = (double)(box_us - start_us) / TICK_US;
            EXPECT_GE(ticks, 89.0);
            EXPECT_LE(ticks, 90.5);
            EXPECT_EQ(fp_bytes(), "\n\r");
            EXPECT_EQ(end_message, CANCELED);
            EXPECT_EQ(hl_bells(), 0);
        } else {
            EXPECT_EQ(fp_bytes(), whole(DOWNLOAD_TITLE));
            EXPECT_EQ(end_message, COMPLETED);
            EXPECT_EQ(hl_waits(), 1);   // the Escape was never asked for
        }
        EXPECT_EQ(fp_finishes(), 1);
    }
}

TEST_F(Print, NoPrinterIsAPrinterSwitchedOff)
{
    printer_choose("no/such queue");
    ASSERT_EQ(printer, &printer_none);
    std::string box;
    hl_key(HK_ENTER);
    hl_on_wait([&] { box = hl_window_row(1); });
    hl_key(HK_ESC);
    print_data();
    EXPECT_EQ(box, centred("Printer Error", 29));
    EXPECT_EQ(end_message, CANCELED);
}

TEST_F(Print, TheWaitLastsNinetyTicksAcrossMidnight)
{
    clock_set_ticks(TICKS_PER_DAY - 40);
    uint64_t start_us = 0, box_us = 0;
    fp_status([&](int read, uint32_t) {
        if (read == 0)
            start_us = clock_us();
        return (unsigned char)PRN_NOPAPER;
    });
    hl_key(HK_ENTER);
    hl_on_wait([&] { box_us = clock_us(); });
    hl_key(HK_ESC);
    print_data();
    double ticks = (double)(box_us - start_us) / TICK_US;
    EXPECT_GE(ticks, 89.0);
    EXPECT_LE(ticks, 90.5);
    EXPECT_LT(bios_ticks(), 200u);      // the count did pass midnight
}

TEST_F(Print, AFaultThatClearsWithinTheWaitLeavesNoGap)
{
    // Out of paper from the 100th status read for 85 ticks, then ready again.
    uint32_t fault_from = 0;
    fp_status([&](int read, uint32_t ticks) {
        if (read == 100)
            fault_from = ticks;
        return read >= 100 && ticks - fault_from < 85 ? (unsigned char)PRN_NOPAPER
                                                      : (unsigned char)PRN_READY;
    });
    hl_key(HK_ENTER);
    print_data();
    EXPECT_EQ(fp_bytes(), whole(DOWNLOAD_TITLE));
    EXPECT_EQ(hl_waits(), 1);           // no error box
    EXPECT_EQ(end_message, COMPLETED);
    EXPECT_GT(clock_us(), (uint64_t)(84 * TICK_US));   // it did wait
}

TEST_F(Print, AKeyInTheErrorBoxRetriesAndChangesNothingElse)
{
    // Off until 200 ticks after initialising: two boxes, each closed with a key (and
    // a left click), then the whole printout.
    fp_status([](int, uint32_t ticks) {
        return ticks < 200 ? (unsigned char)PRN_TIMEOUT : (unsigned char)PRN_READY;
    });
    ASSERT_EQ(msinit(), 1);
    int boxes = 0;
    hl_key(HK_ENTER);
    hl_on_wait([&] { boxes += error_box_up(); });
    hl_key(hl_code('r'));
    hl_on_wait([&] { boxes += error_box_up(); });
    hl_click(12, 40);
    print_data();
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(fp_bytes(), whole(DOWNLOAD_TITLE));
    EXPECT_EQ(end_message, COMPLETED);
    EXPECT_EQ(hl_auto_escapes(), 0);
}

TEST_F(Print, KeysWhilePrintingChangeNothing)
{
    size_t total = whole(DOWNLOAD_TITLE).size();
    // Keys typed ahead after byte n are read before byte n + 1; total - 2 is the moment
    // before the last character of the table.
    for (size_t n : { (size_t)3, (size_t)200, total - 2 }) {
        SCOPED_TRACE(n);
        fake_printer_start();
        end_message.clear();
        fp_on_put([n](size_t count) {
            if (count == n) {
                hl_typeahead(hl_code('q'));
                hl_typeahead(HK_F1);
                hl_typeahead(HK_ENTER);
            }
        });
        hl_key(HK_ENTER);
        print_data();
        EXPECT_EQ(fp_bytes(), whole(DOWNLOAD_TITLE));
        EXPECT_EQ(end_message, COMPLETED);
    }
}

// A cancel at byte n stops the printout before the next character: the n bytes stay,
// no form feed follows.
TEST_F(Print, CancelStopsBeforeTheNextCharacter)
{
    struct Case { const char *what; size_t at; std::function<void()> act; bool cancels; };
    size_t total = whole(DOWNLOAD_TITLE).size();
    std::vector<Case> cases = {
        { "Escape in the title", 10, [] { hl_typeahead(HK_ESC); }, true },
        { "Escape on the last character", total - 2, [] { hl_typeahead(HK_ESC); }, true },
        { "right button held", 400, [] { hl_typeahead_mouse(2, 100, 100); }, true },
        { "right click", 500,
          [] { hl_typeahead_mouse(2, 100, 100); hl_typeahead_mouse(0, 100, 100); }, true },
        { "both buttons held", 400, [] { hl_typeahead_mouse(3, 100, 100); }, false },
        { "left button held", 400, [] { hl_typeahead_mouse(1, 100, 100); }, false },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        ASSERT_EQ(msinit(), 1);
        fp_on_put([&c](size_t count) {
            if (count == c.at)
                c.act();
        });
        hl_key(HK_ENTER);
        print_data();
        if (c.cancels) {
            EXPECT_EQ(fp_bytes(), whole(DOWNLOAD_TITLE).substr(0, c.at));
            EXPECT_EQ(end_message, CANCELED);
        } else {
            EXPECT_EQ(fp_bytes(), whole(DOWNLOAD_TITLE));
            EXPECT_EQ(end_message, COMPLETED);
        }
        EXPECT_EQ(fp_finishes(), 1);    // what was sent is handed over
        // ... and withdrawn from a spooler again, so it does not print half of it
        EXPECT_EQ(fp_cancels(), c.cancels ? 1 : 0);
        EXPECT_EQ(_wrec, nullptr);
    }
}

TEST_F(Print, TheRightButtonStillCancelsAfterALeftClick)
{
    ASSERT_EQ(msinit(), 1);
    fp_on_put([](size_t count) {
        if (count == 50) {                   // a left click while printing: ignored
            hl_typeahead_mouse(1, 100, 100);
            hl_typeahead_mouse(0, 100, 100);
        }
        if (count == 400)
            hl_typeahead_mouse(2, 100, 100);
    });
    hl_key(HK_ENTER);
    print_data();
    EXPECT_EQ(fp_bytes(), whole(DOWNLOAD_TITLE).substr(0, 400));
    EXPECT_EQ(end_message, CANCELED);
}

TEST_F(Print, EscapeInTheErrorBoxMidwayKeepsWhatWasSent)
{
    fp_status([](int read, uint32_t) {
        return read >= 300 ? (unsigned char)PRN_IOERR : (unsigned char)PRN_READY;
    });
    hl_key(HK_ENTER);
    hl_key(HK_ESC);
    print_data();
    // Each character is preceded by one read while the printer is ready.
    EXPECT_EQ(fp_bytes(), whole(DOWNLOAD_TITLE).substr(0, 2 + 300));
    EXPECT_EQ(end_message, CANCELED);
}

// The end of the printout still with the printer: "Printing  Completed" only once it
// has all of it. A printer that takes none of it (or reports a fault) for the usual
// wait gives the error box; one that takes it slowly is no fault.
TEST_F(Print, TheEndIsDrainedUnderTheStatusChecks)
{
    struct Case {
        const char *what;
        std::function<int(int, int64_t)> pending;   // bytes left at each call
        std::function<unsigned char(int, uint32_t)> status;
        std::vector<uint16_t> keys;                 // in the boxes
        int boxes;
        bool completed;
    };
    // Stalled with 500 bytes left until the box has been answered once.
    bool answered = false;
    auto stall_until_answer = [&](int, int64_t wait_us) {
        if (answered)
            return 0;
        clock_advance_us((uint64_t)wait_us);        // as a poll that got nothing
        return 500;
    };
    std::vector<Case> cases = {
        { "stalled, then retried", stall_until_answer, nullptr, { hl_code('r') }, 1, true },
        { "stalled, then Escape", stall_until_answer, nullptr, { HK_ESC }, 1, false },
        // One byte a second for 20 s: slow, never stalled for the wait.
        { "slow", [](int call, int64_t wait_us) {
              clock_advance_us((uint64_t)wait_us);
              return call < 360 ? 20 - call / 18 : 0;
          }, nullptr, {}, 0, true },
        // All taken, but the printer then reports out of paper until a retry.
        { "out of paper after the last byte", nullptr,
          [&](int, uint32_t) {
              return fp_pendings() > 0 && !answered ? (unsigned char)PRN_NOPAPER
                                                    : (unsigned char)PRN_READY;
          }, { hl_code('r') }, 1, true },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        restart();
        answered = false;
        fp_why("lp0 - not taking data");
        if (c.pending)
            fp_pending(c.pending);
        if (c.status)
            fp_status(c.status);
        int boxes = 0;
        std::string why;
        hl_key(HK_ENTER);
        for (uint16_t k : c.keys) {
            hl_on_wait([&] {
                if (error_box_up()) {
                    boxes++;
                    why = hl_window_row(2);
                    answered = true;
                }
            });
            hl_key(k);
        }
        print_data();
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(hl_auto_escapes(), 0);
        EXPECT_EQ(end_message, c.completed ? COMPLETED : CANCELED);
        EXPECT_EQ(fp_bytes(), whole(DOWNLOAD_TITLE));   // the form feed was put
        EXPECT_GE(fp_pendings(), 1);
        if (c.boxes) {
            EXPECT_EQ(why, centred("lp0 - not taking data", 29));
        }
    }
}

// After a retry the box leaves the screen before the retry's wait, and Escape typed
// during that wait cancels at once instead of being thrown away by the next box.
TEST_F(Print, EscapeDuringTheRetrysWaitCancels)
{
    bool retried = false;
    bool box_on_screen_in_wait = false;
    uint64_t escape_us = 0;
    fp_status([&](int, uint32_t ticks) {
        if (retried && ticks > 100 && !escape_us) {
            for (int r = 8; r <= 15; r++)
                if (hl_flush_shots().back()[(size_t)r].find("Printer Error") != std::string::npos)
                    box_on_screen_in_wait = true;
            escape_us = clock_us();
            hl_typeahead(HK_ESC);
        }
        return (unsigned char)PRN_TIMEOUT;
    });
    int boxes = 0;
    hl_key(HK_ENTER);
    hl_on_wait([&] {
        boxes += error_box_up();
        retried = true;
    });
    hl_key(hl_code('r'));
    print_data();
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(box_on_screen_in_wait);
    EXPECT_EQ(hl_auto_escapes(), 0);
    EXPECT_EQ(end_message, CANCELED);
    ASSERT_NE(escape_us, 0u);
    EXPECT_LE(end_shown_us - escape_us, (uint64_t)(1.5 * TICK_US));
    EXPECT_EQ(fp_bytes(), "\n\r");
}

// A spooler that has the whole printout: "Completed" only once it reports the job
// printed, row 4 saying meanwhile where the job is; faults on the way, and a job left
// queued for about 2 minutes, open the error box; a cancel withdraws the job.
TEST_F(Print, CompletedOnlyOnceTheSpoolerHasPrintedIt)
{
    constexpr uint32_t QUEUED_TICKS = 2184;        // 120 s
    struct Case {
        const char *name;
        int printed_at;          // ticks after which the job is printed; -1 never
        int where;               // what it is until then
        int fault_from, fault_to;   // ticks with the printer out of paper
        std::vector<uint16_t> box_keys;   // the keys for the error boxes, in turn
        uint16_t escape_at;      // Escape typed while waiting at this tick; 0 none
        const char *end;
        int boxes, cancels;
        uint32_t box_after;      // ticks at which the first box may open, at least
        std::string box_row2;
    } cases[] = {
        { "printed later", 300, PRN_JOB_PRINTING, -1, -1, {}, 0, "Completed", 0, 0, 0, "" },
        { "printer off", -1, PRN_JOB_PRINTING, -1, -1, {}, 400, "Canceled", 0, 1, 0, "" },
        { "out of paper, Escape", -1, PRN_JOB_PRINTING, 20, 100000, { HK_ESC }, 0,
          "Canceled", 1, 1, 20 + 90, "fake - out of paper" },
        { "out of paper, refilled", 400, PRN_JOB_PRINTING, 20, 150, { hl_code('r') }, 0,
          "Completed", 1, 0, 20 + 90, "fake - out of paper" },
        { "queued behind others", -1, PRN_JOB_QUEUED, -1, -1, { HK_ESC }, 0, "Canceled", 1, 1,
          QUEUED_TICKS, "fake - queued" },
        { "queued, waited again", 3000, PRN_JOB_QUEUED, -1, -1, { HK_ENTER }, 0, "Completed", 1, 0,
          QUEUED_TICKS, "fake - queued" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        fp_why("fake - out of paper");
        bool escaped = false;
        fp_status([&](int, uint32_t ticks) {
            if (c.escape_at && ticks >= c.escape_at && !escaped) {
                escaped = true;
                hl_typeahead(HK_ESC);
            }
            bool fault = c.fault_from >= 0 && (int)ticks >= c.fault_from && (int)ticks < c.fault_to;
            return (unsigned char)(fault ? PRN_NOPAPER : PRN_READY);
        });
        fp_printing([&](int, uint32_t ticks) {
            return c.printed_at >= 0 && (int)ticks >= c.printed_at ? (int)PRN_JOB_DONE : c.where;
        });
        std::string row4_waiting, row4_at_end, row2;
        fp_on_put([&](size_t) {});
        hl_watch_flushes([&] {
            if (print_box_up() && row4_waiting.empty() &&
                hl_window_row(4).find("fake - ") != std::string::npos)
                row4_waiting = hl_window_row(4);
            if (print_box_up() && hl_window_row(5).find("Printing ") != std::string::npos &&
                hl_window_row(5).find("Escape") == std::string::npos && end_message.empty()) {
                end_message = hl_window_row(5);
                end_shown_us = clock_us();
                row4_at_end = hl_window_row(4);
            }
        });
        int boxes = 0;
        uint64_t start_us = clock_us(), first_box_us = 0;
        hl_key(HK_ENTER);
        std::function<void()> on_box = [&] {
            if (!error_box_up())
                return;
            if (!boxes++) {
                first_box_us = clock_us();
                row2 = hl_window_row(2);
            }
            if (boxes < (int)c.box_keys.size())
                hl_on_wait(on_box);
        };
        hl_on_wait(on_box);
        for (uint16_t k : c.box_keys)
            hl_key(k);
        print_data();
        EXPECT_NE(end_message.find(c.end), std::string::npos) << end_message;
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(fp_cancels(), c.cancels);
        EXPECT_EQ(row4_waiting, centred(c.where == PRN_JOB_QUEUED ? "fake - queued" : "fake - printing"));
        EXPECT_EQ(row4_at_end, std::string(39, ' '));     // blank again at the end
        EXPECT_EQ(fp_bytes(), whole(DOWNLOAD_TITLE));      // every byte went
        uint32_t end_ticks = (uint32_t)((end_shown_us - start_us) / TICK_US);
        if (c.printed_at >= 0 && std::string(c.end) == "Completed") {
            EXPECT_GE(end_ticks, (uint32_t)c.printed_at);
        }
        if (c.boxes) {
            EXPECT_EQ(row2, centred(c.box_row2, 29));
            uint32_t at = (uint32_t)((first_box_us - start_us) / TICK_US);
            EXPECT_GE(at, c.box_after);
            EXPECT_LE(at, c.box_after + 15);   // the bytes themselves take a few ticks
        }
    }
}

// A printer that prints what it is given (a device, a file) is not followed.
TEST_F(Print, APrinterWithoutASpoolerIsCompletedOnceItHasTheBytes)
{
    hl_key(HK_ENTER);
    print_data();
    EXPECT_EQ(end_message, COMPLETED);
    EXPECT_EQ(fp_cancels(), 0);
    EXPECT_EQ(fp_printings(), 1);
}

TEST(PrintChar, ReturnsTheKeyReadOrCancel)
{
    headless_start();
    fake_printer_start();
    EXPECT_EQ(print_char('a'), 0);
    hl_typeahead(hl_code('k'));
    EXPECT_EQ(print_char('b'), 'k');
    hl_typeahead(HK_F1);
    EXPECT_EQ(print_char('c'), 0x3B);   // an extended key: its scan code
    hl_typeahead(HK_ESC);
    EXPECT_EQ(print_char('d'), 27);
    EXPECT_EQ(fp_bytes(), "abc");
    fake_printer_stop();
}

} // namespace
