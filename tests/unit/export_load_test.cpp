// Data files from someone else as glymark-export and the program load them: control
// bytes blanked, a DOS end-of-file mark, names shown escaped; one meter's files grouped
// when some lack the name; what the A1c rests on; the time tag without a global.
#include <gtest/gtest.h>

#include <algorithm>

#include "export_fixture.h"
#include "fields.h"
#include "files/datafile.h"
#include "readings/dump.h"
#include "readings/time_tag.h"

namespace {

// The summary with its wrapped fields joined again: a line that goes on under its
// field's text (16 blanks) is put back after the line before it.
std::string unwrapped(std::string text)
{
    const std::string cont = "\n" + std::string(16, ' ');
    for (size_t at = 0; (at = text.find(cont, at)) != std::string::npos;) {
        if (text.compare(at + cont.size(), 1, " ") == 0)   // a table's heading
            at += cont.size();
        else
            text.replace(at, cont.size(), " ");
    }
    return text;
}

class ExportLoad : public ExportTest {};

// CR and LF count as controls here, so callers take out a format's own line ends first.
bool has_control(const std::string &s)
{
    // Read as unsigned char, since with a signed char bytes from 0x80 up would be negative, and so
    // below 0x20, and UTF-8 text would be taken for controls.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

TEST_F(ExportLoad, ControlBytesInNameSerialAndNotesBecomeBlanks)
{
    // An escape sequence that sets a terminal's title, inside the name. Only its ESC and BEL bytes
    // are controls; the printable rest has to survive.
    std::string h = make_header(HdrSpec{.name = "JANE\x1b]0;owned\x07"});
    // Nine characters, as long as the default serial, with the ESC counted as one of them.
    put_at(h, HDR_SER_NO, "12\x1b[2J" "789");
    // The note ends in two control bytes. They turn into trailing blanks, which the export trims,
    // so the row below has a comma straight after \"red\".
    std::string r1 = make_record("05/01/93", "08:00:00", "AM", " 100", "   ", "   ",
                                 "tea\x1b[31mred\x07\x7f");
    std::string r2 = make_record("05/02/93", "08:00:00", "AM", " 110", "   ", "   ", "ok");
    put("C.DAT", h + r2 + r1);

    // The shared loading: every control byte but the layout's CR LF is a blank.
    std::string hdr = h, recs = r2 + r1;
    // Works in place, so it is given a copy and h keeps the bytes that want_h is made from.
    blank_header_controls(hdr.data());
    std::string want_h = h;
    for (size_t i = 0; i < want_h.size(); i++)
        if (((unsigned char)want_h[i] < 0x20 || want_h[i] == 0x7F) && want_h[i] != '\r' &&
            want_h[i] != '\n')
            want_h[i] = ' ';
    EXPECT_EQ(hdr, want_h);
    // Each control is replaced by one blank, so nothing moves: BEL was the fourteenth character of
    // the name and is now the first of the three blanks at the end.
    EXPECT_EQ(hdr.substr(HDR_NAME, 16), "JANE ]0;owned   ");
    // The buffer gets one byte more for a terminating zero, and the length passed below leaves it
    // out.
    recs.push_back('\0');
    ASSERT_EQ(load_records(recs.data(), (long)recs.size() - 1), 2);
    for (size_t i = 0; i < recs.size() - 1; i++) {
        // The place within the record decides, not the byte's value: a CR or LF anywhere else in a
        // record would be a control that should have been blanked.
        bool crlf = i % REC_LEN == REC_CRLF || i % REC_LEN == REC_CRLF + 1;
        unsigned char c = (unsigned char)recs[i];
        EXPECT_TRUE(crlf || (c >= 0x20 && c != 0x7F)) << "byte " << i;
        if (crlf) {
            EXPECT_EQ(recs[i], i % REC_LEN == REC_CRLF ? '\r' : '\n');
        }
    }
    // A file of the program's own is left as it was.
    std::string own = make_header(HdrSpec{}), own_recs = r2 + r2;
    std::string own_h = own;
    blank_header_controls(own_h.data());
    EXPECT_EQ(own_h, own);

    // Through the export: no control byte in any format.
    ExportRun csv = run({"C.DAT"});
    EXPECT_EQ(csv.status, EXIT_DONE);
    std::string body = csv.text;
    // Removes the CSV line ends, so that a CR or LF still left counts as a control byte.
    for (size_t at; (at = body.find("\r\n")) != std::string::npos;)
        body.erase(at, 2);
    EXPECT_FALSE(has_control(body)) << csv.text;
    // The commas and the CRLF around the three fields show that nothing else is left in them.
    EXPECT_NE(csv.text.find(",tea [31mred,JANE ]0;owned,12 [2J789\r\n"), std::string::npos)
        << csv.text;
    ExportRun sum = run({"--summary", "C.DAT"});
    EXPECT_NE(sum.text.find("Patient:        JANE ]0;owned\n"), std::string::npos) << sum.text;
    std::string flat = sum.text;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    EXPECT_FALSE(has_control(flat)) << sum.text;
}

TEST_F(ExportLoad, ATrailingEndOfFileMarkEndsTheFile)
{
    std::vector<std::string> recs = {make_record("05/02/93", "08:00:00", "AM", " 110"),
                                     make_record("05/01/93", "08:00:00", "AM", " 100")};
    data_file("Z.DAT", HdrSpec{}, recs, "\x1a");
    ExportRun r = run({"Z.DAT"});
    EXPECT_EQ(r.status, EXIT_DONE);
    // The message is evaluated only when the check fails, so notes[0] is not touched while the
    // list is empty.
    EXPECT_TRUE(r.notes.empty()) << r.notes[0];
    EXPECT_EQ(lines(r.text, "\r\n").size(), 3u);
    // The program's loading alike; two marks, or one inside, are not an end of file.
    std::string part = recs[0] + recs[1] + "\x1a";
    part.push_back('\0');
    EXPECT_EQ(load_records(part.data(), (long)part.size() - 1), 2);
    // The mark is cut off by writing a zero over it, at offset 146 for two records of 73 bytes.
    EXPECT_EQ(part[2 * REC_LEN], '\0');
    data_file("ZZ.DAT", HdrSpec{}, recs, "\x1a\x1a");
    ExportRun two = run({"ZZ.DAT"});
    EXPECT_EQ(two.status, EXIT_BAD_FILE);
    ASSERT_EQ(two.notes.size(), 1u);
    // Only the last mark is taken as the end of the file. The one before it is left over as a
    // single byte of a third record.
    EXPECT_EQ(two.notes[0], "glymark-export: ZZ.DAT: truncated record 3 ignored (1 of its 73 bytes)");
}

TEST_F(ExportLoad, NamesShownOnATerminalHaveTheirControlsEscaped)
{
    EXPECT_EQ(term_safe("a\x1b]0;title\x07z"), "a\\x1b]0;title\\x07z");
    // Tab and newline are escaped too, since a shown name has to stay on one line.
    EXPECT_EQ(term_safe("\x7f\t\n"), "\\x7f\\x09\\x0a");
    // The bytes C2 9B are one control character in UTF-8 and become a single escape, while the two
    // bytes of e-acute pass unchanged. The literal is split because the 2 would be read as part of
    // the hex escape.
    EXPECT_EQ(term_safe("\xc2\x9b" "2J caf\xc3\xa9"), "\\x9b2J caf\xc3\xa9");   // C1 CSI
    std::string name = "\x1b]0;owned\x07.DAT";
    data_file(name, HdrSpec{}, {make_record("05/01/93", "08:00:00", "AM", " 100")});
    ExportRun sum = run({"--summary", name.c_str()});
    EXPECT_NE(sum.text.find("Files:          \\x1b]0;owned\\x07.DAT\n"), std::string::npos)
        << sum.text;
    // Not created, so opening it fails and the name reaches standard error through the note.
    std::string missing = "\x1b[2Jgone.DAT";
    ExportRun err = run({missing.c_str()});
    ASSERT_EQ(err.notes.size(), 1u);
    EXPECT_EQ(err.notes[0], "glymark-export: \\x1b[2Jgone.DAT: cannot open: No such file or directory");
}

TEST_F(ExportLoad, OneMetersFilesAreOneGroupNamedByTheNameTheyGive)
{
    // Both files keep the default serial, which is what ties the nameless one to JANE DOE.
    data_file("A.DAT", HdrSpec{.name = ""}, {make_record("05/01/93", "08:00:00", "AM", " 100")});
    data_file("B.DAT", HdrSpec{}, {make_record("05/02/93", "08:00:00", "AM", " 120")});
    ExportRun r = run({"--summary", "A.DAT", "B.DAT"});
    EXPECT_EQ(r.text.find("(no name)"), std::string::npos) << r.text;
    EXPECT_NE(r.text.find("Patient:        JANE DOE\n"), std::string::npos);
    EXPECT_NE(r.text.find("Files:          A.DAT, B.DAT\n"), std::string::npos) << r.text;
    // Two readings on 1 and 2 May are two days, so 1.0 per day: the files are counted together,
    // not one by one.
    EXPECT_NE(r.text.find("Readings:       2, 1.0 per day\n"), std::string::npos);

    // Two names on one meter: the nameless file is given to neither.
    data_file("C.DAT", HdrSpec{.name = "JOHN ROE"}, {make_record("05/03/93", "08:00:00", "AM", " 130")});
    ExportRun three = run({"--summary", "A.DAT", "B.DAT", "C.DAT"});
    EXPECT_NE(three.text.find("Patient:        (no name)\n"), std::string::npos) << three.text;
    EXPECT_NE(three.text.find("Patient:        JANE DOE\n"), std::string::npos);
    EXPECT_NE(three.text.find("Patient:        JOHN ROE\n"), std::string::npos);
}

TEST_F(ExportLoad, TheA1cSaysWhatItRestsOn)
{
    // 28 days, two readings a day, one of them HI: enough readings.
    std::vector<std::string> many;
    for (int d = 28; d >= 1; d--)
        for (const char *t : {"08:00:00", "07:00:00"}) {
            char date[9];
            snprintf(date, sizeof date, "05/%02d/93", d);
            many.push_back(make_record(date, t, t[1] == '8' ? "PM" : "AM",
                                       d == 10 && t[1] == '8' ? "HI  " : " 150"));
        }
    data_file("M.DAT", HdrSpec{}, many);
    ExportRun r = run({"--summary", "M.DAT"});
    EXPECT_NE(unwrapped(r.text).find("A1c basis:      from 56 readings over 28 days, 1 HI reading counted "
                          "as 600 mg/dL\n"), std::string::npos) << r.text;
    ExportRun mm = run({"--summary", "--mmol", "M.DAT"});
    EXPECT_NE(unwrapped(mm.text).find("1 HI reading counted as 33.3 mmol/L\n"), std::string::npos) << mm.text;
    // Under 14 days, or under two a day: an estimate with wide error.
    ExportRun week = run({"--summary", "--from", "1993-05-20", "M.DAT"});
    EXPECT_NE(unwrapped(week.text).find("A1c basis:      from 18 readings over 9 days; few readings: an "
                             "estimate with wide error\n"), std::string::npos) << week.text;
    data_file("S.DAT", HdrSpec{}, {make_record("05/20/93", "08:00:00", "AM", " 150"),
                                   make_record("05/01/93", "08:00:00", "AM", " 150")});
    ExportRun sparse = run({"--summary", "S.DAT"});
    EXPECT_NE(unwrapped(sparse.text).find("A1c basis:      from 2 readings over 20 days; few readings"),
              std::string::npos) << sparse.text;
    // A CV above 36% is marked, one at or below it not.
    EXPECT_EQ(week.text.find("CV:  "), std::string::npos);
    data_file("V.DAT", HdrSpec{}, {make_record("05/02/93", "08:00:00", "AM", " 300"),
                                   make_record("05/01/93", "08:00:00", "AM", "  60")});
    EXPECT_NE(run({"--summary", "V.DAT"}).text.find("CV:             94.3%, above 36%: glucose "
                                                   "varies widely\n"), std::string::npos);
}

TEST(ExportTimeTag, ThePureTagLeavesTheGlobalAlone)
{
    std::string rec = make_record("19/05/93", "10:05:09", "PM", " 100");
    rec[REC_CLOCK12] = 'M';
    // Twelve characters and the zero, the size of a tag, so any write to the global would show.
    memcpy(rec_time, "untouched!!!", 13);
    char tag[13];
    make_time_tag(rec.c_str(), '.', tag);
    EXPECT_STREQ(rec_time, "untouched!!!");
    EXPECT_STREQ(tag, "930519220509");
    // The older entry point must put the same tag into the global: 10:05:09 PM on 19 May, read day
    // first, as 930519220509.
    time_tag(rec.c_str(), '.');
    EXPECT_STREQ(rec_time, tag);
}

}  // namespace
