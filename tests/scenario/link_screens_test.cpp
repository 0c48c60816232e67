// The link's windows and boxes cell by cell: where each stands, its border and
// attributes, and each text on its row, centred the way the kit centres.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/link.h"
#include "link/port.h"
#include "fake_meter_test.h"
#include "platform/clock/clock.h"
#include "readings/table.h"

namespace {

// Compares the link's windows with the text screen cell by cell, while they stand and after they
// close. Rectangles give the outer corners of each window, and the expect_ helpers turn positions
// inside a window into screen cells of vram. A test queues keys and wait hooks in the order the
// program will meet them, then calls the link function; a hook looks at the screen while a box
// waits for its key. Texts that stand without waiting for a key are caught by a flush watcher or
// looked up among the screens already shown. Flags set in the hooks are checked afterwards,
// because a hook that never ran would otherwise pass unnoticed.
struct Win { int r1, c1, r2, c2; };

// Screen rows and columns of the border itself, both ends included, so the inside is two cells
// smaller each way: here 55 - 25 - 1 = 29 columns.
constexpr Win RETRY = { 8, 25, 15, 55 };
constexpr Win CONNECT = { 5, 8, 17, 72 };
constexpr Win NO_PORTS = { 7, 13, 13, 67 };
// Reaches below CONNECT, to row 20 against 17, so the two overlap and neither lies within the
// other.
constexpr Win NO_CONTACT = { 13, 13, 20, 67 };
constexpr Win DOWNLOAD = { 6, 17, 16, 62 };
// Lies wholly inside DOWNLOAD and leaves its corners uncovered, which lets a test check both
// frames at once.
constexpr Win DUMP_ERROR = { 7, 22, 14, 58 };
constexpr Win ERASE = { 8, 23, 18, 57 };

// Single-line border corners in the window's attribute.
void expect_frame(const Win &w, unsigned char attr)
{
    // Line-drawing codes of the PC character set, in the order top left, top right, bottom left,
    // bottom right.
    const struct { int r, c; unsigned char ch; } corners[] = {
        { w.r1, w.c1, 0xDA }, { w.r1, w.c2, 0xBF }, { w.r2, w.c1, 0xC0 }, { w.r2, w.c2, 0xD9 },
    };
    for (const auto &k : corners) {
        EXPECT_EQ(vram[k.r][k.c].ch, k.ch) << "corner " << k.r << "," << k.c;
        EXPECT_EQ(vram[k.r][k.c].attr, attr) << "corner " << k.r << "," << k.c;
    }
}

// `text` on inside row `wrow`, in `attr` on every cell.
void expect_at(const Win &w, int wrow, int wcol, const std::string &text, unsigned char attr)
{
    // Inside positions count from 0 just past the border: row 5, column 11 of DOWNLOAD is screen
    // row 6 + 1 + 5 = 12, column 17 + 1 + 11 = 29.
    int row = w.r1 + 1 + wrow, col = w.c1 + 1 + wcol;
    EXPECT_EQ(hl_cells(row, col, (int)text.size()), text) << "inside row " << wrow;
    // Goes through all cells, so a menu bar or a highlighted letter within the text shows up as a
    // failure.
    for (size_t i = 0; i < text.size(); i++)
        EXPECT_EQ(hl_attr(row, col + (int)i), attr) << "\"" << text << "\" cell " << i;
}

// Centred as the kit centres: half the inside width less half the text's length.
int centre_col(const Win &w, const std::string &text)
{
    int width = w.c2 - w.c1 - 1;
    // The two halves are rounded down separately, and this must stay so: a width of 44 and a text
    // of 21 give 22 - 10 = 12, whereas (44 - 21) / 2 would give 11.
    return width / 2 - (int)text.size() / 2;
}

void expect_centred(const Win &w, int wrow, const std::string &text, unsigned char attr)
{
    expect_at(w, wrow, centre_col(w, text), text, attr);
}

// The title on the top border, centred on the whole rectangle.
void expect_title(const Win &w, const std::string &text, unsigned char attr)
{
    // Here the border columns count as width. For CONNECT and its 29-character title this is 8 +
    // 65 / 2 - 29 / 2 = 26; the blanks around the title belong to its length.
    int col = w.c1 + (w.c2 - w.c1 + 1) / 2 - (int)text.size() / 2;
    EXPECT_EQ(hl_cells(w.r1, col, (int)text.size()), text);
    EXPECT_EQ(hl_attr(w.r1, col), attr);
}

// One cell is enough because no two of the rectangles above share a top left corner, so another
// window's frame cannot be taken for this one.
bool frame_gone(const Win &w) { return vram[w.r1][w.c1].ch != 0xDA; }

class Screens : public FakeMeterTest {};

// The retry box after three failed attempts, one table row per status text.
TEST_F(Screens, RetryBoxShowsTheStatusInRed)
{
    const struct { const char *reply; bool put_fails; const char *text; } cases[] = {
        { nullptr, true, "Transmit timeout" },
        { "", false, "Receive timeout" },
        { "DMZ 0000\r", false, "Checksum error" },
    };
    for (const auto &k : cases) {
        // Each row starts afresh, since the bell count is expected to be exactly 1 every time and
        // a reply set for one row must not serve the next.
        fake::reset();
        headless_start();
        // With a null reply nothing is registered for the command; that row relies on put_fails
        // alone.
        if (k.reply) fake::on("DMZ", k.reply);
        fake::put_fails = k.put_fails;
        bool looked = false;
        // No real count is negative, so -1 shows that the hook never ran.
        int bells = -1;
        hl_on_wait([&] {
            looked = true;
            bells = hl_bells();
            expect_frame(RETRY, 0x4F);
            expect_centred(RETRY, 1, k.text, 0x4F);
            expect_centred(RETRY, 3, "Hit any key to retry,", 0x4F);
            expect_centred(RETRY, 4, "or Escape to cancel", 0x4F);
            // Inside row 2, the gap between status and prompt, must be blank over the full 29
            // columns.
            EXPECT_EQ(hl_cells(RETRY.r1 + 3, RETRY.c1 + 1, 29), std::string(29, ' '));
        });
        // Queued after the hook, so the box is still up when the hook looks at it; Escape then
        // ends the retries and lets xmit_str return.
        hl_key(HK_ESC);
        xmit_str("DMZ");
        EXPECT_TRUE(looked) << k.text;
        EXPECT_EQ(bells, 1) << k.text;   // the bell comes before the box
        EXPECT_TRUE(frame_gone(RETRY)) << k.text;
    }
}

TEST_F(Screens, PortMenuInTheBrownWindow)
{
    fake::ports_n = 2;
    bool looked = false;
    hl_on_wait([&] {
        looked = true;
        expect_frame(CONNECT, 0x6F);
        expect_title(CONNECT, " Establishing Communications ", 0x6F);
        expect_at(CONNECT, 2, 28, "COM 1", 0x70);          // the bar starts on COM 1
        expect_at(CONNECT, 3, 28, "COM ", 0x6F);
        expect_at(CONNECT, 3, 32, "2", 0x6B);              // the hot digit
        // With two ports the third menu row stays empty.
        EXPECT_EQ(hl_cells(CONNECT.r1 + 1 + 4, CONNECT.c1 + 1 + 28, 5), "     ");
        // Beside each item the device it stands for; none beside a port not there.
        expect_at(CONNECT, 2, 35, "/dev/fake0", 0x6F);
        expect_at(CONNECT, 3, 35, "/dev/fake0", 0x6F);
        EXPECT_EQ(hl_cells(CONNECT.r1 + 1 + 4, CONNECT.c1 + 1 + 35, 10), std::string(10, ' '));
        expect_centred(CONNECT, 8, "Select the communications port to which the", 0x6F);
        expect_centred(CONNECT, 9, "METER is attached, or Escape to abort", 0x6F);
        // Row 8 was blanked first with 56 blanks in black on brown.
        expect_at(CONNECT, 8, 3, std::string(7, ' '), 0x60);
        // The 43-character text starts at 63 / 2 - 43 / 2 = 10 and ends at 52. Of the blanked
        // columns 3 to 58 that leaves seven before it and six after it.
        expect_at(CONNECT, 8, 53, std::string(6, ' '), 0x60);
        // Columns 2 and 59 lie just outside the blanked stretch and keep the window's own
        // attribute.
        expect_at(CONNECT, 8, 2, " ", 0x6F);
        expect_at(CONNECT, 8, 59, " ", 0x6F);
    });
    hl_key(HK_ESC);
    init_comm();
    EXPECT_TRUE(looked);
    EXPECT_TRUE(frame_gone(CONNECT));
}

// While the speeds are tried: rows 9 and 8 blanked, the waiting text on row 8.
TEST_F(Screens, PleaseWaitDuringTheSearch)
{
    fake::idle_speed = 0;
    fake::on("DMSL?", fake::line_of("SL? \"ENGLSH"));   // confirms the speed found
    int looked = 0;
    hl_watch_flushes([&] {
        // Screen row 14 from column 9 over 63 cells is the whole inside row 8 of CONNECT. Once the
        // text has been found, later flushes are skipped, so the checks run on its first
        // appearance only.
        if (looked || hl_cells(14, 9, 63).find("please wait") == std::string::npos) return;
        looked = 1;
        expect_centred(CONNECT, 8, "Establishing communications - please wait", 0x6F);
        // The second line of the port prompt stood here and would remain under the waiting text if
        // the row were not blanked.
        expect_at(CONNECT, 9, 3, std::string(56, ' '), 0x60);
        expect_at(CONNECT, 8, 3, std::string(7, ' '), 0x60);
        EXPECT_EQ(hl_cells(CONNECT.r1 + 3, CONNECT.c1 + 1 + 28, 5), "COM 1");  // item stays
    });
    hl_key(hl_code('1'));
    init_comm();
    EXPECT_EQ(looked, 1);
    EXPECT_EQ(comm_ok, 1);
}

TEST_F(Screens, NoContactBoxNamesThePort)
{
    // COM 3 has to exist before its digit can choose it.
    fake::ports_n = 3;
    bool looked = false;
    int bells = -1;
    hl_key(hl_code('3'));
    hl_on_wait([&] {
        looked = true;
        bells = hl_bells();
        expect_frame(NO_CONTACT, 0x4F);
        expect_centred(NO_CONTACT, 1, "Error - Unable to establish communications", 0x4F);
        // The column is given as a number because this line is not centred: centre_col would yield
        // 53 / 2 - 24 / 2 = 14.
        expect_at(NO_CONTACT, 2, 10, "with METER on port COM 3", 0x4F);
        // Row 3 names the device that COM 3 stands for, so the user can tell which
        // one was listened to.
        expect_centred(NO_CONTACT, 3, "/dev/fake0 - no METER heard at any speed", 0x4F);
        expect_centred(NO_CONTACT, 4, "Press any key to retry or Escape to cancel", 0x4F);
    });
    hl_key(HK_ESC);
    init_comm();
    EXPECT_TRUE(looked);
    EXPECT_EQ(bells, 1);
    EXPECT_EQ(comm_ok, 0);
    EXPECT_EQ(curr_baud, 4);
}

TEST_F(Screens, NoPortsBox)
{
    fake::ports_n = 0;
    bool looked = false;
    hl_on_wait([&] {
        looked = true;
        // The connection window stays open beneath the error box, and both are gone only after the
        // key.
        expect_frame(CONNECT, 0x6F);
        expect_frame(NO_PORTS, 0x4F);
        expect_centred(NO_PORTS, 1, "Error - No serial communications ports detected", 0x4F);
        expect_centred(NO_PORTS, 3, "Press any key to continue", 0x4F);
    });
    hl_key(HK_ESC);
    init_comm();
    EXPECT_TRUE(looked);
    EXPECT_EQ(hl_bells(), 1);
    EXPECT_TRUE(frame_gone(CONNECT));
}

class DownloadScreens : public Screens {
protected:
    void SetUp() override
    {
        // Has to come first: the base set-up clears comm_ok and resets the fake meter, which would
        // undo the lines below.
        Screens::SetUp();
        // Marks the link as already up, so the download tests queue no key for a port menu.
        comm_ok = 1;
        // These three replies carry a download as far as the dump; each test then scripts its own
        // answer to "DMP".
        fake::on("DMSL?", fake::line_of("DMSL?EN"));
        fake::on("DMSL0", fake::line_of("DMSL0"));
        fake::on("DMF", fake::line_of("DMFMON   05/19/93   10:20:30 AM"));
    }
};

TEST_F(DownloadScreens, WindowAndStartPrompt)
{
    fake::timed["DMP"] = { { 0, fake::line_of("P 000") } };
    bool looked = false;
    hl_on_wait([&] {
        looked = true;
        expect_frame(DOWNLOAD, 0x5F);
        expect_title(DOWNLOAD, "  Download METER Data  ", 0x5F);
        expect_centred(DOWNLOAD, 2, "Ready to down load", 0x5F);
        expect_centred(DOWNLOAD, 3, "METER data", 0x5F);
        expect_centred(DOWNLOAD, 5, "Press any key to start", 0x5F);
        expect_centred(DOWNLOAD, 6, "or Escape to cancel", 0x5F);
    });
    hl_key(HK_ESC);
    download_data();
    EXPECT_TRUE(looked);
    // Shown while the first two commands were exchanged.
    EXPECT_TRUE(hl_seen_at(10, 18 + centre_col(DOWNLOAD, "Initializing METER"),
                             "Initializing METER"));
    // This text and the one above are replaced before the first key wait, so they are sought among
    // the earlier screens.
    EXPECT_TRUE(hl_seen_at(12, 18 + centre_col(DOWNLOAD, "Please Wait"), "Please Wait"));
}

// The timeout box over the download window, then the window's own error text.
TEST_F(DownloadScreens, TimeoutBoxThenTheErrorText)
{
    // The header announces five readings but only one line follows, so the download waits for the
    // rest until it times out.
    fake::timed["DMP"] = { { 0, fake::line_of("P 005") + fake::line_of("R1") } };
    bool box = false, last = false;
    int bells_at_box = -1;
    hl_key(HK_ENTER);
    hl_on_wait([&] {
        box = true;
        bells_at_box = hl_bells();
        expect_frame(DOWNLOAD, 0x5F);
        expect_frame(DUMP_ERROR, 0x4F);
        expect_centred(DUMP_ERROR, 1, "Error - Timeout on download", 0x4F);
        expect_centred(DUMP_ERROR, 2, "Data has not been read", 0x4F);
        expect_centred(DUMP_ERROR, 4, "Press any key to continue", 0x4F);
    });
    hl_key(HK_ENTER);
    hl_on_wait([&] {
        last = true;
        // The small box must be closed and the window beneath it restored before the final text is
        // shown.
        EXPECT_TRUE(frame_gone(DUMP_ERROR));
        expect_centred(DOWNLOAD, 2, "Error Downloading METER Data", 0x5F);
        expect_centred(DOWNLOAD, 3, "Data has not been read", 0x5F);
        expect_centred(DOWNLOAD, 6, "Press any key to continue", 0x5F);
        // Inside row 5 held the counter during the dump; no remnant of it may stay beside the
        // error text.
        EXPECT_EQ(hl_cells(DOWNLOAD.r1 + 1 + 5, DOWNLOAD.c1 + 1, 44), std::string(44, ' '));
    });
    hl_key(HK_ENTER);
    download_data();
    EXPECT_TRUE(box);
    EXPECT_TRUE(last);
    EXPECT_EQ(bells_at_box, 1);
    // One bell had sounded when the box was up, so the second belongs to the window's closing
    // error text.
    EXPECT_EQ(hl_bells(), 2);
    EXPECT_TRUE(frame_gone(DOWNLOAD));
}

TEST_F(DownloadScreens, EmptyMeterBox)
{
    fake::timed["DMP"] = { { 0, fake::line_of("P 000") } };
    bool box = false;
    hl_key(HK_ENTER);
    hl_on_wait([&] {
        box = true;
        expect_frame(DUMP_ERROR, 0x4F);
        expect_centred(DUMP_ERROR, 1, "No Meter data to download", 0x4F);
        // The timeout box has a second line of text here; for an empty meter the row stays blank.
        EXPECT_EQ(hl_cells(DUMP_ERROR.r1 + 3, DUMP_ERROR.c1 + 1, 35), std::string(35, ' '));
        expect_centred(DUMP_ERROR, 4, "Press any key to continue", 0x4F);
    });
    hl_key(HK_ENTER);
    // One key starts the download, one closes the box, and this last one answers the window's
    // closing prompt.
    hl_key(HK_ENTER);
    download_data();
    EXPECT_TRUE(box);
}

// The counter stands over the first two of the four blanks before "Readings Received",
// in the window's text attribute.
TEST_F(DownloadScreens, CounterBeforeReadingsReceived)
{
    fake::timed["DMP"] = { { 0, fake::line_of("P 007") } };
    bool looked = false;
    hl_watch_flushes([&] {
        // Waits for the first flush with both the label, whose "Readings" starts at column 34, and
        // something in the three counter cells from column 29.
        if (looked || hl_cells(12, 34, 8) != "Readings" || hl_cells(12, 29, 3) == "   ") return;
        looked = true;
        std::string label = "    Readings Received";
        EXPECT_EQ(centre_col(DOWNLOAD, label), 12);
        // The header alone already counts as 1. The three-digit counter begins one column before
        // the label, at 11 instead of 12, and so leaves two of its four blanks.
        expect_at(DOWNLOAD, 5, 11, "  1  Readings Received", 0x5F);
    });
    hl_key(HK_ENTER);
    download_data();
    EXPECT_TRUE(looked);
}

TEST_F(Screens, EraseWindowAndItsTexts)
{
    fake::on("DMZ", fake::line_of("DMZ"));
    bool first = false, second = false, erased = false;
    hl_on_wait([&] {
        first = true;
        expect_frame(ERASE, 0x5F);
        expect_centred(ERASE, 2, "You are about to erase the", 0x5F);
        expect_centred(ERASE, 3, "METER data memory", 0x5F);
        expect_centred(ERASE, 5, "Press any key to continue", 0x5F);
        expect_centred(ERASE, 6, "or Escape to cancel", 0x5F);
    });
    hl_key(HK_ENTER);
    // The second question reuses the window, so it needs a hook of its own, queued behind the key
    // that answers the first.
    hl_on_wait([&] {
        second = true;
        expect_centred(ERASE, 2, "Are you SURE you want to clear", 0x5F);
        expect_centred(ERASE, 3, "the Meter data memory ?", 0x5F);
        expect_centred(ERASE, 5, "Press any key to continue", 0x5F);
        expect_centred(ERASE, 6, "or Escape to cancel", 0x5F);
    });
    hl_key(HK_ENTER);
    uint32_t shown_at = 0;
    // The confirmation stands for a timed pause and no key is awaited, so a wait hook would never
    // see it.
    hl_watch_flushes([&] {
        if (erased || hl_cells(14, 24, 33).find("has been erased") == std::string::npos) return;
        erased = true;
        // Taken at the first flush that shows the text; the time is measured from here until
        // clear_memory has returned.
        shown_at = bios_ticks();
        expect_centred(ERASE, 3, "Erasing METER Data Memory", 0x5F);
        expect_centred(ERASE, 5, "Data Memory has been erased", 0x5F);
    });
    clear_flag = 1;
    clear_memory();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_TRUE(erased);
    // It stood on the row where the confirmation appeared later, so only an earlier screen still
    // holds it.
    EXPECT_TRUE(hl_seen_at(14, 24 + centre_col(ERASE, "Please wait"), "Please wait"));
    // The confirmation stands for 3000 ms (about 55 ticks) before the window closes.
    EXPECT_GE(ticks_since(shown_at), 54u);
    // At about 18.2 ticks a second 3000 ms is 54.6 ticks; the range from 54 to 56 allows for where
    // within a tick the pause began.
    EXPECT_LE(ticks_since(shown_at), 56u);
    EXPECT_TRUE(frame_gone(ERASE));
}

}  // namespace
