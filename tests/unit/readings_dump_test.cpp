// Known-answer checks of the line checksum and of turning a dump into the header and
// the reading table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readings/dump.h"
#include "readings/table.h"
#include "dump_builder.h"

using namespace dump_test;

namespace {

// Reads a fixed number of bytes, not up to a zero byte, so blanks and stray zeros inside a field
// take part in the comparison.
std::string hdr_at(int pos, int n) { return std::string(header + pos, n); }
std::string rec_at(int i, int col, int n) { return std::string(disp_buff + i * REC_LEN + col, n); }

// trap goes to rec_trap and counts the header line as well, so three readings need 4. The status
// is set to BUFF_DOWNLOADED before proc_data, so a refusal shows as a change to 0. The patient
// name must be in place first, because proc_data copies it into the header.
void run(const std::string &dump, int trap)
{
    set_clock_reply();
    set_patient();
    load_dump(dump, trap);
    buff_status = BUFF_DOWNLOADED;
    proc_data();
}

} // namespace

// ---- val_cksum ------------------------------------------------------------------

TEST(ValCksum, KnownLines)
{
    // Five places must precede the carriage return: one separator and four digits. With the return
    // at 5 the summed text is empty and 0000 matches; at 4 there is no separator and the line
    // fails. In the zero-byte case A (41 hex) plus B (42 hex) does give 83 hex, so only the zero
    // byte can make it fail. Its explicit length of 10 keeps the string from being cut at that
    // byte.
    struct { const char *name; std::string line; int want; } cases[] = {
        { "upper-case digits", with_tail("P \"MON\",\"A"), 0 },
        { "lower-case digits", with_tail("P \"MON\",\"A\xE1\xFF", ' ', true), 0 },
        { "bytes above 127 summed as 0-255", with_tail("\x80\xFF\xFE"), 0 },
        { "separator not summed", with_tail("ABC", 'Z'), 0 },
        { "wrong digit", with_bad_tail("P \"MON\",\"A"), 1 },
        { "no carriage return", "P \"MON\" 1234", 1 },
        { "empty tail: CR at 5, nothing summed", std::string(" 0000\r\n"), 0 },
        { "CR before the sixth character", std::string("0000\r\n"), 1 },
        { "zero byte ends the text before a CR", std::string("AB\0 0083\r\n", 10), 1 },
    };
    for (auto &c : cases)
        EXPECT_EQ(val_cksum(c.line.c_str()), c.want) << c.name;
}

// Reading lines as the meter sends them (the quote before the digits is the
// separator), their sums worked out by hand; and tails whose digits are not four hex
// digits, though their value as a number would match the sum.
TEST(ValCksum, LiteralMeterLines)
{
    // The first line sums to 2135, which is 0857 hex, with the quote just before the digits left
    // out. The two 19.05.93 lines differ only in the last digit, so a sum that is off by one must
    // already fail.
    const struct { const char *line; int want; } cases[] = {
        { "P \"MON\",\"05/19/93\",\"08:31:00 AM\",\"   120\",\"A\"0857\r\n", 0 },
        { "P \"TUE\",\"12/31/99\",\"11:59:59 PM\",\"!  HI \",\"B\"089A\r\n", 0 },
        { "P \"TUE\",\"12/31/99\",\"11:59:59 PM\",\"!  HI \",\"B\"089a\r\n", 0 },
        { "P \"WED\",\"19.05.93\",\"14:02:11   \",\"   6.3 \",\"A\"081E\r\n", 0 },
        { "P \"WED\",\"19.05.93\",\"14:02:11   \",\"   6.3 \",\"A\"081F\r\n", 1 },
        { "P \"MON\",\"05/19/93\",\"08:31:00 AM\",\"   120\",\"A\" 857\r\n", 1 },
        { "P \"MON\",\"05/19/93\",\"08:31:00 AM\",\"   120\",\"A\"+857\r\n", 1 },
        { "P \"MON\",\"05/19/93\",\"08:31:00 AM\",\"   120\",\"A\"857 \r\n", 1 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(val_cksum(c.line), c.want) << c.line;
    // The same test serves reply lines, given where their carriage return is.
    const unsigned char reply[] = "DMFTUE   05/19/93   08:31:00 AM 066C\r";
    // sizeof counts the terminating zero, so minus 2 is the index of the carriage return. The text
    // up to AM sums to 1644, or 066C hex; the blank before the digits is the separator here and is
    // not summed.
    EXPECT_EQ(tail_cksum(reply, (int)sizeof reply - 2), 0);
    EXPECT_EQ(tail_cksum(reply, 4), 1);                    // no room for a tail
}

TEST(ValCksum, OnlyTheFirst88CharactersAreSearched)
{
    // CR at 87 is found; at 88 it is not.
    std::string content(82, 'x');
    std::string ok = with_tail(content);          // CR at 82 + 5 = 87
    EXPECT_EQ(val_cksum(ok.c_str()), 0);
    // The tail is still correct for the longer text, so the failure can come only from the search
    // limit.
    std::string far = with_tail(content + "x");   // CR at 88
    EXPECT_EQ(val_cksum(far.c_str()), 1);
}

// ---- proc_data: one table of dumps ----------------------------------------------

struct DumpCase {
    const char *name;
    Hdr hdr;
    std::vector<Rd> readings;
    int trap;                   // rec_trap; -1 for the announced count + 1
    // 1 when the dump is accepted, 0 when it is refused; a refused dump also has want_recs 0.
    int want_status;
    int want_recs;
    const char *units, *chk_min, *chk_max; // header 81-86, 100-103, 117-120
    // A dot marks dates with the day first, a blank those with the month first. These are the same
    // two flag characters that time_tag takes.
    char flag128;
    const char *min5, *max5, *avg6;        // header 163-167, 180-184, 197-202
    // Seven columns per record: CHK or CON in the first three, a blank, then INV in the last
    // three. An empty list leaves the flags of that case unchecked.
    std::vector<const char *> flags;       // record columns 42-48, in order
};

// The texts are passed on unchanged, so the caller pads them: four characters for mg/dL values,
// five for mmol/L. The other fields keep the defaults of Rd.
static std::vector<Rd> mg(std::initializer_list<const char *> vals)
{
    std::vector<Rd> v;
    for (auto s : vals) {
        Rd r;
        r.value = s;
        v.push_back(r);
    }
    return v;
}

static std::vector<Rd> many(int n)
{
    std::vector<Rd> v(n);
    for (auto &r : v)
        r.value = " 100";
    return v;
}

static Hdr mmol_hdr()
{
    Hdr h;
    h.units = "MMOL/L";
    h.chk_min = " 2.2";
    h.chk_max = "22.2";
    return h;
}

static std::vector<DumpCase> dump_cases()
{
    Hdr q50;
    q50.quote50 = true;
    Hdr dayfirst;
    dayfirst.date_pos30 = 'D';
    Hdr mmol = mmol_hdr();
    Hdr mmol_q = mmol_hdr();
    mmol_q.quote50 = true;

    // The second member decides the flag: '!' gives CHK and 'C' gives CON, and both keep the
    // reading out of the statistics.
    Rd chk{ " 100", '!' }, con{ " 200", 'C' }, plain{ " 150" };
    // Damaged in two ways at once, by the question mark and by a wrong checksum, yet the record
    // must show a single INV.
    Rd inv{ "120?", ' ', true }, ok100{ " 100" };
    Rd hi_mg{ "HI  " }, hi_mmol{ "HI   " }, m50{ "  5.0" }, m63{ "  6.3" };
    Rd mchk{ "  9.9", '!' }, m123{ " 12.3" }, m05{ "  0.5" };

    // Averages are cut, not rounded: 365 / 3 gives 121, 11.3 / 2 gives 5.6 and 38.3 / 2 gives
    // 19.1. CHK, CON and INV readings stay in the table but not in the statistics. The limit is
    // 250 readings, a trap of 251. An announced 255 plus the header line is 256, which wraps to 0
    // in a byte. Dumps refused for their count still get units and limits in the header, with the
    // statistics blank.
    return {
        { "mg/dL 95 120 150", {}, mg({ "  95", " 120", " 150" }), -1, 1, 3,
          "MG/DL ", " 40 ", "400 ", ' ', "  95 ", "  150", "  121 ",
          { "       ", "       ", "       " } },
        { "quote at 50 shifts units and CHK", q50, mg({ " 100" }), -1, 1, 1,
          "MG/DL ", " 40 ", "400 ", ' ', "  100", "  100", "  100 ", { "       " } },
        { "mmol/L CHK MAX one further right", mmol, { m50 }, -1, 1, 1,
          "MMOL/L", " 2.2", "22.2", ' ', "  5.0", "  5.0", "  5.0 ", { "       " } },
        { "mmol/L with quote at 50", mmol_q, { m50 }, -1, 1, 1,
          "MMOL/L", " 2.2", "22.2", ' ', "  5.0", "  5.0", "  5.0 ", { "       " } },
        { "D at 30 is the day-first flag", dayfirst, mg({ " 100" }), -1, 1, 1,
          "MG/DL ", " 40 ", "400 ", '.', "  100", "  100", "  100 ", { "       " } },
        { "HI counts as 600", {}, { hi_mg, ok100 }, -1, 1, 2,
          "MG/DL ", " 40 ", "400 ", ' ', "  100", "  600", "  350 ",
          { "       ", "       " } },
        { "HI counts as 33.3", mmol, { hi_mmol, m50 }, -1, 1, 2,
          "MMOL/L", " 2.2", "22.2", ' ', "  5.0", " 33.3", " 19.1 ",
          { "       ", "       " } },
        { "CHK and CON left out", {}, { chk, con, plain }, -1, 1, 3,
          "MG/DL ", " 40 ", "400 ", ' ', "  150", "  150", "  150 ",
          { "CHK    ", "CON    ", "       " } },
        { "bad sum and ? show INV once", {}, { inv, ok100 }, -1, 1, 2,
          "MG/DL ", " 40 ", "400 ", ' ', "  100", "  100", "  100 ",
          { "    INV", "       " } },
        { "mmol/L 5.0 and 6.3 average 5.6", mmol, { m50, m63, mchk }, -1, 1, 3,
          "MMOL/L", " 2.2", "22.2", ' ', "  5.0", "  6.3", "  5.6 ",
          { "       ", "       ", "CHK    " } },
        { "mmol/L two-digit MAX, MIN below 1", mmol, { m123, m05 }, -1, 1, 2,
          "MMOL/L", " 2.2", "22.2", ' ', "   .5", " 12.3", "  6.4 ",
          { "       ", "       " } },
        { "mmol/L MIN with two integer digits", mmol, { Rd{ " 15.0" }, m123 }, -1, 1, 2,
          "MMOL/L", " 2.2", "22.2", ' ', " 12.3", " 15.0", " 13.6 ",
          { "       ", "       " } },
        { "no reading counts: blank statistics", {}, { chk, con, inv }, -1, 1, 3,
          "MG/DL ", " 40 ", "400 ", ' ', "     ", "     ", "      ",
          { "CHK    ", "CON    ", "    INV" } },
        { "250 readings accepted", {}, many(250), 251, 1, 250,
          "MG/DL ", " 40 ", "400 ", ' ', "  100", "  100", "  100 ", {} },
        { "251 readings refused", {}, many(251), 252, 0, 0,
          "MG/DL ", " 40 ", "400 ", ' ', "     ", "     ", "      ", {} },
        { "255 announced leaves rec_trap 0: refused", {}, many(3), 0, 0, 0,
          "MG/DL ", " 40 ", "400 ", ' ', "     ", "     ", "      ", {} },
        { "fewer lines than announced", {}, mg({ " 100", " 110" }), 6, 1, 2,
          "MG/DL ", " 40 ", "400 ", ' ', "  100", "  110", "  105 ",
          { "       ", "       " } },
    };
}

TEST(ProcData, DumpTable)
{
    for (const DumpCase &c : dump_cases()) {
        SCOPED_TRACE(c.name);
        Hdr h = c.hdr;
        // The header count follows the readings really built, even where the case forces another
        // trap. Cases with their own trap therefore test rec_trap, not the count in the header
        // text.
        h.count = (int)c.readings.size();
        int trap = c.trap >= 0 ? c.trap : (int)c.readings.size() + 1;
        run(dump_text(h, c.readings), trap);

        EXPECT_EQ(buff_status, c.want_status);
        EXPECT_EQ(num_recs, c.want_recs);
        EXPECT_EQ(hdr_at(81, 6), c.units);
        EXPECT_EQ(hdr_at(100, 4), c.chk_min);
        EXPECT_EQ(hdr_at(117, 4), c.chk_max);
        // Column 128 is the blank between SER and NO: in the second header row, so a day-first
        // dump reads SER.NO: there.
        EXPECT_EQ(header[128], c.flag128);
        EXPECT_EQ(hdr_at(155, 8), "MIN VAL:");
        EXPECT_EQ(hdr_at(163, 5), c.min5);
        EXPECT_EQ(hdr_at(180, 5), c.max5);
        EXPECT_EQ(hdr_at(197, 6), c.avg6);
        EXPECT_EQ(hdr_at(203, 4), "\r\n\r\n");
        for (size_t i = 0; i < c.flags.size(); i++)
            EXPECT_EQ(rec_at((int)i, 42, 7), c.flags[i]) << "record " << i;
        // A refused dump has no records to check, so the table contents are examined only after
        // acceptance.
        if (c.want_status == 1) {
            // The zero byte comes directly after the last record. With 250 records it lies at 250
            // * REC_LEN, so the buffer needs a byte beyond a full table.
            EXPECT_EQ(disp_buff[num_recs * REC_LEN], 0);
            for (int i = 0; i < num_recs; i++)
                ASSERT_EQ(rec_at(i, 71, 2), "\r\n") << "record " << i;
        }
    }
}

TEST(ProcData, HeaderBlockByteForByte)
{
    Hdr h;
    h.count = 3;
    run(dump_text(h, mg({ "  95", " 120", " 150" })), 4);

    std::string want =
        std::string("  DATE: 05/19/93   TIME: 08:31:00 AM   NAME: JANE DOE                 ") +
        "\r\n  UNITS: MG/DL     CHK MIN:  40     CHK MAX: 400     SER NO: AB1234567" +
        "\r\n           MIN VAL:  95     MAX VAL:  150    AVG VAL:  121 \r\n\r\n" +
        "DAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES\r\n" +
        "---    ----       ----      -----  -----  -------  --------------------\r\n" +
        std::string(2, '\0');
    // Checks the expected text itself first: 345 characters and two zero bytes. A miscounted blank
    // in the literal is then reported here and not as a header error.
    ASSERT_EQ(want.size(), 347u);
    EXPECT_EQ(std::string(header, 347), want);
}

TEST(ProcData, RecordsKeepTheirColumns)
{
    const std::string lead = "MON  05/19/93  08:31:00 AM   ";   // columns 0-28
    // The event letter stays in column 37 for both units: a four-character value is followed by
    // four blanks, a five-character one by three. A question mark ending the value is replaced by
    // a blank and shown as INV in columns 46-48.
    struct { const char *name; Hdr h; Rd r; std::string want; } cases[] = {
        { "mg/dL, CHK", {}, Rd{ " 120", '!' },
          lead + " 120" + "    " + "A" + "    " + "CHK" + " " + "   " },
        { "mmol/L, value ending in ?", mmol_hdr(), Rd{ "12.3?" },
          lead + "12.3 " + "   " + "A" + "    " + "   " + " " + "INV" },
        { "mg/dL, HI and CON", {}, Rd{ "HI  ", 'C' },
          lead + "HI  " + "    " + "A" + "    " + "CON" + " " + "   " },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        Hdr h = c.h;
        h.count = 1;
        run(dump_text(h, { c.r }), 2);
        ASSERT_EQ(num_recs, 1);
        std::string want = c.want + std::string(22, ' ') + "\r\n";
        ASSERT_EQ(want.size(), 73u);
        EXPECT_EQ(std::string(disp_buff, 73), want);
    }
}

// Does not use run(), whose set_patient() would put a full name in place of the short one.
TEST(ProcData, ShortPatientNameStaysBlankPadded)
{
    Hdr h;
    h.count = 1;
    set_clock_reply();
    load_dump(dump_text(h, mg({ " 100" })), 2);
    memset(pat_name, 0, sizeof pat_name);        // never read: zero bytes, not text
    memcpy(pat_name, "AL", 2);
    buff_status = BUFF_DOWNLOADED;
    proc_data();
    EXPECT_EQ(hdr_at(45, 25), "AL" + std::string(23, ' '));
    // A zero byte copied from pat_name would end the text at 45 + 2 = 47.
    EXPECT_EQ(strlen(header), 345u);
}

TEST(ProcData, BadReadingLinesStayInsideLineAndRecord)
{
    // Each body follows a valid header; whatever it holds, the table stays well formed
    // and no record runs into the next.
    Rd longday{ " 100" };
    longday.day = "MONDAY";                      // cut to its 3 columns
    std::string good = reading_line(Rd{ " 100" });
    // trap is the header plus the lines announced, and want_recs can be lower. A last line cut off
    // before its carriage return still becomes a record, while lines without any reading become
    // none.
    struct { const char *name; std::string body; int trap; int want_recs; } cases[] = {
        { "no quotes at all", "P no quotes here at all 1234\r\n" + good, 3, 2 },
        { "truncated last line", good + "P \"TUE\",\"05/1", 3, 2 },
        { "bytes above 127", with_tail("P \"\xC4\xB3\xFF\",\"\x80\x81\",\"\xFE\",\"! \xE9\xE9\",\"\x90"), 2, 1 },
        // Quotes and control bytes hold no reading: no blank records are made of them.
        { "garbage", std::string("\x01\x02\"\"\"\"\"\"\"\"\"\"\r\n\n\n\"\"", 18), 5, 0 },
        { "long day text", reading_line(longday) + good, 3, 2 },
        { "only a header", "", 4, 0 },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        Hdr h;
        h.count = c.trap - 1;
        run(header_line(h) + c.body, c.trap);
        // A valid header is enough for acceptance: even with no records the status stays
        // BUFF_DOWNLOADED.
        ASSERT_EQ(buff_status, BUFF_DOWNLOADED);
        EXPECT_EQ(num_recs, c.want_recs);
        for (int i = 0; i < num_recs; i++) {
            const char *rec = disp_buff + i * REC_LEN;
            EXPECT_EQ(rec_at(i, 71, 2), "\r\n") << "record " << i;
            // A zero byte inside a record would end the table early for code that reads it as one
            // string.
            EXPECT_EQ(memchr(rec, 0, REC_LEN), nullptr) << "record " << i;
        }
        EXPECT_EQ(disp_buff[num_recs * REC_LEN], 0);
        EXPECT_EQ(strlen(header), 345u);
    }
}

TEST(ProcData, LongDayTextIsCutAndLineStillCounts)
{
    Rd r{ " 100" };
    r.day = "MONDAY";
    Hdr h;
    h.count = 1;
    run(dump_text(h, { r }), 2);
    ASSERT_EQ(num_recs, 1);
    EXPECT_EQ(rec_at(0, 0, 5), "MON  ");
    EXPECT_EQ(rec_at(0, 5, 8), "05/19/93");        // the date still follows its quote
    // The value still starts at column 29, so the three letters cut from the day have not shifted
    // the later fields.
    EXPECT_EQ(rec_at(0, 29, 4), " 100");
}
