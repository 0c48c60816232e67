// glymark-export's CSV and JSON: a table of small data files against the rows and the
// reading objects they must give, with the notes and exit status of each.
#include <gtest/gtest.h>

#include "dump_builder.h"
#include "export_fixture.h"
#include "readings/dump.h"

namespace {

// Writes small data files, exports them through the fixture's run() and compares text, notes and
// status. The table from cases() drives one test that exports its files both as CSV and as JSON;
// reading_objects() cuts the readings out of the JSON so that both formats can be listed the same
// way. The other tests cover the JSON list of files, refused files, a negative value, a full file
// and a table made by proc_data. Records go into a file newest first and readings come out oldest
// first, so expected rows run against the order of the records.
const std::string JANE = "JANE DOE,123456789";
// Ends with the closing brace, so it completes a reading object; a row with another patient has to
// spell out its own ending.
const std::string JSON_JANE = "\"patient\": \"JANE DOE\", \"serial\": \"123456789\"}";

// One data file with what it must give in both formats. Notes and status are stored once, because
// they may not depend on the format.
struct FormatCase {
    const char *what;
    const char *name;
    HdrSpec hdr;
    std::vector<std::string> recs;
    std::string tail;                   // bytes after the records
    // The format option and the file name are added by the test, so they do not belong here.
    std::vector<const char *> args;     // options before the file
    std::vector<std::string> csv;       // the rows after the header row
    std::vector<std::string> json;      // the reading objects
    std::vector<std::string> notes;
    int status;
};

// Blanks a single byte of an otherwise valid header, so that a refusal can come from that mark
// alone.
std::string with_mark_broken(int pos)
{
    std::string h = make_header(HdrSpec{});
    h[(size_t)pos] = ' ';
    return h;
}

// The weekday is copied from the record and not worked out from the date: WED stands beside 17, 18
// and 19 May alike. A HI reading has no number, so its value is empty in CSV and null in JSON,
// with high set to true. On the 12-hour clock 12:05:09 AM becomes 00:05:09 and 08:31:00 PM becomes
// 20:31:00. The truncated case adds 30 bytes to one whole record, which is reported as record 2
// with 30 of its 73 bytes.
std::vector<FormatCase> cases()
{
    // Byte 81 hex is a u with two dots in code page 437 and comes out as the UTF-8 pair C3 BC. The
    // literal is split after it because b and e would be read as further hex digits. The zero byte
    // is added as a character, since a string built from a literal would end there; the export
    // shows it as a blank.
    const std::string zero_note = std::string("\x81" "ber a") + '\0' + "b";
    return {
        {"month first, 12-hour clock, mg/dL, HI; the CHK reading left out", "M.DAT",
         HdrSpec{},
         {make_record("05/19/93", "08:31:00", "PM", " 120"),
          make_record(" 5/19/93", "12:05:09", "AM", "HI  "),
          make_record("05/18/93", "12:00:00", "PM", "  95", "CHK")},
         "", {},
         {"1993-05-19T00:05:09,WED,,true,mg/dL,0,,," + JANE,
          "1993-05-19T20:31:00,WED,120,false,mg/dL,0,,," + JANE},
         {"{\"date_time\": \"1993-05-19T00:05:09\", \"weekday\": \"WED\", \"value\": null, "
          "\"high\": true, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [], \"note\": \"\", " +
              JSON_JANE,
          "{\"date_time\": \"1993-05-19T20:31:00\", \"weekday\": \"WED\", \"value\": 120, "
          "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [], \"note\": \"\", " +
              JSON_JANE},
         {}, EXIT_DONE},
        {"day first, 24-hour clock, mmol/L, HI", "D.DAT",
         HdrSpec{.mmol = true, .date = "19/05/93", .day_first = true, .clock12 = false},
         {make_record("19/05/93", "18:31:00", "  ", " 12.3"),
          make_record("18/05/93", " 8:05:09", "  ", "  5.0"),
          make_record("17/05/93", "23:59:59", "  ", "HI   ")},
         "", {},
         {"1993-05-17T23:59:59,WED,,true,mmol/L,0,,," + JANE,
          "1993-05-18T08:05:09,WED,5.0,false,mmol/L,0,,," + JANE,
          "1993-05-19T18:31:00,WED,12.3,false,mmol/L,0,,," + JANE},
         {"{\"date_time\": \"1993-05-17T23:59:59\", \"weekday\": \"WED\", \"value\": null, "
          "\"high\": true, \"units\": \"mmol/L\", \"event\": \"0\", \"flags\": [], \"note\": \"\", " +
              JSON_JANE,
          "{\"date_time\": \"1993-05-18T08:05:09\", \"weekday\": \"WED\", \"value\": 5.0, "
          "\"high\": false, \"units\": \"mmol/L\", \"event\": \"0\", \"flags\": [], \"note\": \"\", " +
              JSON_JANE,
          "{\"date_time\": \"1993-05-19T18:31:00\", \"weekday\": \"WED\", \"value\": 12.3, "
          "\"high\": false, \"units\": \"mmol/L\", \"event\": \"0\", \"flags\": [], \"note\": \"\", " +
              JSON_JANE},
         {}, EXIT_DONE},
        {"flagged readings kept with --include-flagged; a name with a comma", "F.DAT",
         HdrSpec{.name = "DOE, JANE"},
         {make_record("05/04/93", "07:00:00", "AM", " 110", "CHK"),
          make_record("05/03/93", "07:00:00", "AM", " 105", "CON"),
          make_record("05/02/93", "07:00:00", "AM", " 100", "   ", "INV"),
          make_record("05/01/93", "07:00:00", "AM", "  99", "CHK", "INV")},
         "", {"--include-flagged"},
         {"1993-05-01T07:00:00,WED,99,false,mg/dL,0,CHK INV,,\"DOE, JANE\",123456789",
          "1993-05-02T07:00:00,WED,100,false,mg/dL,0,INV,,\"DOE, JANE\",123456789",
          "1993-05-03T07:00:00,WED,105,false,mg/dL,0,CON,,\"DOE, JANE\",123456789",
          "1993-05-04T07:00:00,WED,110,false,mg/dL,0,CHK,,\"DOE, JANE\",123456789"},
         {"{\"date_time\": \"1993-05-01T07:00:00\", \"weekday\": \"WED\", \"value\": 99, "
          "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [\"CHK\", \"INV\"], "
          "\"note\": \"\", \"patient\": \"DOE, JANE\", \"serial\": \"123456789\"}",
          "{\"date_time\": \"1993-05-02T07:00:00\", \"weekday\": \"WED\", \"value\": 100, "
          "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [\"INV\"], "
          "\"note\": \"\", \"patient\": \"DOE, JANE\", \"serial\": \"123456789\"}",
          "{\"date_time\": \"1993-05-03T07:00:00\", \"weekday\": \"WED\", \"value\": 105, "
          "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [\"CON\"], "
          "\"note\": \"\", \"patient\": \"DOE, JANE\", \"serial\": \"123456789\"}",
          "{\"date_time\": \"1993-05-04T07:00:00\", \"weekday\": \"WED\", \"value\": 110, "
          "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [\"CHK\"], "
          "\"note\": \"\", \"patient\": \"DOE, JANE\", \"serial\": \"123456789\"}"},
         {}, EXIT_DONE},
        {"notes: a comma and a quote, code page 437, a zero byte, blanks in front", "N.DAT",
         HdrSpec{},
         {make_record("05/19/93", "09:00:00", "AM", " 130", "   ", "   ", "said \"hi\", twice"),
          make_record("05/19/93", "08:00:00", "AM", " 125", "   ", "   ", zero_note),
          make_record("05/19/93", "07:00:00", "AM", " 120", "   ", "   ", "  lead kept  ")},
         "", {},
         {"1993-05-19T07:00:00,WED,120,false,mg/dL,0,,  lead kept," + JANE,
          "1993-05-19T08:00:00,WED,125,false,mg/dL,0,,\xC3\xBC" "ber a b," + JANE,
          "1993-05-19T09:00:00,WED,130,false,mg/dL,0,,\"said \"\"hi\"\", twice\"," + JANE},
         {"{\"date_time\": \"1993-05-19T07:00:00\", \"weekday\": \"WED\", \"value\": 120, "
          "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [], "
          "\"note\": \"  lead kept\", " + JSON_JANE,
          "{\"date_time\": \"1993-05-19T08:00:00\", \"weekday\": \"WED\", \"value\": 125, "
          "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [], "
          "\"note\": \"\xC3\xBC" "ber a b\", " + JSON_JANE,
          "{\"date_time\": \"1993-05-19T09:00:00\", \"weekday\": \"WED\", \"value\": 130, "
          "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [], "
          "\"note\": \"said \\\"hi\\\", twice\", " + JSON_JANE},
         {}, EXIT_DONE},
        {"a truncated last record: the whole ones are written, status 1", "T.DAT", HdrSpec{},
         {make_record("05/19/93", "08:31:00", "AM", " 120")}, std::string(30, 'x'), {},
         {"1993-05-19T08:31:00,WED,120,false,mg/dL,0,,," + JANE},
         {"{\"date_time\": \"1993-05-19T08:31:00\", \"weekday\": \"WED\", \"value\": 120, "
          "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [], \"note\": \"\", " +
              JSON_JANE},
         {"glymark-export: T.DAT: truncated record 2 ignored (30 of its 73 bytes)"},
         EXIT_BAD_FILE},
        {"a record whose date is no real day is left out, status 1", "B.DAT", HdrSpec{},
         {make_record("02/30/93", "08:31:00", "AM", " 120"),
          make_record("02/28/93", "08:31:00", "AM", " 110")},
         "", {},
         {"1993-02-28T08:31:00,WED,110,false,mg/dL,0,,," + JANE},
         {"{\"date_time\": \"1993-02-28T08:31:00\", \"weekday\": \"WED\", \"value\": 110, "
          "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [], \"note\": \"\", " +
              JSON_JANE},
         {"glymark-export: B.DAT: record 1: no date and time in \"02/30/93  08:31:00 AM\", "
          "record ignored"},
         EXIT_BAD_FILE},
    };
}

// The reading objects of a JSON text: its lines that begin one, without the comma.
std::vector<std::string> reading_objects(const std::string &json)
{
    std::vector<std::string> v;
    for (std::string l : lines(json, "\n")) {
        // Entries of the files list have the same indent but begin with "file", so the first key
        // tells the two kinds apart.
        if (l.rfind("    {\"date_time\"", 0) != 0)
            continue;
        // The last object of a list has no comma after it, so dropping the comma lets the expected
        // texts look the same at any place in the list.
        if (l.back() == ',')
            l.pop_back();
        // Drops the four blanks of indent that the test above has just matched.
        v.push_back(l.substr(4));
    }
    return v;
}

class ExportFormats : public ExportTest {};

TEST_F(ExportFormats, FilesGiveTheirRowsAndReadings)
{
    for (const FormatCase &c : cases()) {
        SCOPED_TRACE(c.what);
        data_file(c.name, c.hdr, c.recs, c.tail);
        // Both formats are made from the same file on disk, so the second run also shows that the
        // first left it readable.
        for (bool json : {false, true}) {
            // Works on a copy, as the case's own options are needed again for the second format.
            std::vector<const char *> args = c.args;
            args.push_back(json ? "--json" : "--csv");
            args.push_back(c.name);
            ExportRun r = run(args);
            EXPECT_EQ(r.status, c.status);
            EXPECT_EQ(r.notes, c.notes);
            if (json) {
                EXPECT_EQ(reading_objects(r.text), c.json);
                // These 16 characters reach past the line break after the bracket, which shows
                // that the list is not empty: an empty one is written as [] on the same line.
                EXPECT_EQ(r.text.substr(0, 16), "{\n  \"files\": [\n ");
            } else {
                std::vector<std::string> want = {CSV_HEAD};
                want.insert(want.end(), c.csv.begin(), c.csv.end());
                // lines() marks a last line that lacks its ending, so this equality also demands a
                // CRLF after the final row. A bare line feed further down would stay inside a row
                // and fail here too.
                EXPECT_EQ(lines(r.text, "\r\n"), want);
                // The first line feed must be the second byte of the first CRLF.
                EXPECT_EQ(r.text.find('\n'), r.text.find("\r\n") + 1);   // CRLF only
            }
        }
        // Removes the file so that no case can find the data of an earlier one.
        std::remove(c.name);
    }
}

TEST_F(ExportFormats, JsonCarriesEachFilesHeaderFields)
{
    data_file("M.DAT", HdrSpec{}, {make_record("05/19/93", "08:31:00", "AM", " 120")});
    // Has no records, so it appears in the files list and adds no reading. The quotes and the
    // backslash in the name must each come out with a backslash before them.
    data_file("D.DAT", HdrSpec{.mmol = true, .date = "19/05/93", .day_first = true,
                               .clock12 = false, .name = "A \"Q\" \\ B"}, {});
    ExportRun r = run({"--json", "M.DAT", "D.DAT"});
    EXPECT_EQ(r.status, EXIT_DONE);
    // Compares the full text, so indents, line breaks and the missing comma after the last entry
    // are fixed as well. Both headers give the same download time although one writes the day
    // first, and the chk limits are strings in the file's own units: "75" for mg/dL, "4.2" for
    // mmol/L.
    EXPECT_EQ(r.text,
        "{\n"
        "  \"files\": [\n"
        "    {\"file\": \"M.DAT\", \"patient\": \"JANE DOE\", \"serial\": \"123456789\", "
        "\"units\": \"mg/dL\", \"downloaded\": \"1993-05-19T08:31:00\", \"chk_min\": \"75\", "
        "\"chk_max\": \"160\", \"date_order\": \"month-first\", \"clock\": \"12-hour\"},\n"
        "    {\"file\": \"D.DAT\", \"patient\": \"A \\\"Q\\\" \\\\ B\", \"serial\": \"123456789\", "
        "\"units\": \"mmol/L\", \"downloaded\": \"1993-05-19T08:31:00\", \"chk_min\": \"4.2\", "
        "\"chk_max\": \"8.9\", \"date_order\": \"day-first\", \"clock\": \"24-hour\"}\n"
        "  ],\n"
        "  \"readings\": [\n"
        "    {\"date_time\": \"1993-05-19T08:31:00\", \"weekday\": \"WED\", \"value\": 120, "
        "\"high\": false, \"units\": \"mg/dL\", \"event\": \"0\", \"flags\": [], \"note\": \"\", "
        "\"patient\": \"JANE DOE\", \"serial\": \"123456789\"}\n"
        "  ]\n"
        "}\n");
}

TEST_F(ExportFormats, FilesThatAreNoDataFilesGiveNothingAndStatusOne)
{
    // A valid record follows the broken header, so an empty result shows that the header alone
    // decides whether the file is used.
    put("X.DAT", with_mark_broken(MARK_MAX) + make_record("05/19/93", "08:31:00", "AM", " 120"));
    put("Y.DAT", with_mark_broken(MARK_DATE));
    put("Z.DAT", with_mark_broken(MARK_DASH));
    put("S.DAT", "hello");
    // The body holds no valid record, yet the single note is about the number of records: the size
    // is refused before any date is looked at.
    put("L.DAT", make_header(HdrSpec{}) + std::string(TABLE_SIZE, 'r'));
    ExportRun r = run({"X.DAT", "Y.DAT", "Z.DAT", "S.DAT", "L.DAT", "NONE.DAT"});
    EXPECT_EQ(r.status, EXIT_BAD_FILE);
    // One note for each file in the order of the command line: a refused file does not stop the
    // ones after it, and one that cannot be opened is reported in the same way.
    EXPECT_EQ(r.notes, (std::vector<std::string>{
        "glymark-export: X.DAT: not a data file: position 172 is not M",
        "glymark-export: Y.DAT: not a data file: position 2 is not D",
        "glymark-export: Z.DAT: not a data file: position 273 is not -",
        "glymark-export: S.DAT: not a data file: 5 bytes, shorter than the 345-byte header",
        "glymark-export: L.DAT: not a data file: more than 250 records",
        "glymark-export: NONE.DAT: cannot open: No such file or directory"}));
    // The header row is written even without readings, so the output is still a valid table.
    EXPECT_EQ(r.text, std::string(CSV_HEAD) + "\r\n");
    EXPECT_EQ(run({"--json", "X.DAT"}).text, "{\n  \"files\": [],\n  \"readings\": []\n}\n");
}

// A value no meter writes but a hand-edited file can hold: still a number in JSON.
TEST_F(ExportFormats, ANegativeMmolValueKeepsItsSignBeforeThePoint)
{
    data_file("E.DAT", HdrSpec{.mmol = true, .date = "19/05/93", .day_first = true,
                               .clock12 = false},
              {make_record("19/05/93", "18:31:00", "  ", " -1.5")});
    ExportRun r = run({"E.DAT"});
    ASSERT_EQ(lines(r.text, "\r\n").size(), 2u);
    // The 33 characters run on into the next column, so the comma after -1.5 is checked and no
    // further digit can slip through.
    EXPECT_EQ(lines(r.text, "\r\n")[1].substr(0, 33), "1993-05-19T18:31:00,WED,-1.5,fals");
    // There are no quotes around the value, so JSON sees a number and not a string.
    EXPECT_NE(run({"--json", "E.DAT"}).text.find("\"value\": -1.5,"), std::string::npos);
}

TEST_F(ExportFormats, AFullFileOf250RecordsLoadsWhole)
{
    std::vector<std::string> recs;
    // The first argument stays within 1 to 28 and the second within 0 to 59, so neither leaves its
    // range however many records are made; at i = 249 the three are 26, 9 and 319.
    for (int i = 0; i < MAX_RECS; i++)
        recs.push_back(day_record(1 + i % 28, i % 60, 70 + i));
    data_file("FULL.DAT", HdrSpec{}, recs);
    // Flagged readings are included so that the row count depends on the number of records and not
    // on their flags.
    ExportRun r = run({"--include-flagged", "FULL.DAT"});
    EXPECT_EQ(r.status, EXIT_DONE);
    EXPECT_EQ(lines(r.text, "\r\n").size(), 1u + MAX_RECS);
}

// A download as the program processes and saves it: the header and the table written
// out, as a save writes them, then exported.
TEST_F(ExportFormats, ADownloadAsTheProgramSavesIt)
{
    using namespace dump_test;
    Hdr h;
    // The count given in h, the length of this list and the num_recs checked below have to agree.
    // Readings left without a day or an event get the defaults of Rd, seen below as MON and A.
    h.count = 4;
    std::vector<Rd> rs(4);
    // The four readings cover the ways a flag arises: none on the HI reading, a question mark
    // behind the value gives INV, the mark '!' gives CHK and the mark 'C' gives CON.
    rs[0] = {.value = "HI  ", .day = "WED", .date = "05/19/93", .time = "10:05:09 PM"};
    rs[1] = {.value = "120?", .day = "WED", .date = "05/19/93", .time = "12:05:09 PM"};
    rs[2] = {.value = " 95 ", .mark = '!', .date = "05/18/93", .time = "12:05:09 AM"};
    rs[3] = {.value = "101 ", .mark = 'C', .date = "05/17/93", .time = " 8:00:00 AM",
             .event = 'B'};
    set_clock_reply();
    // Has to come before proc_data, which builds the header; the name returns in the patient
    // column of the rows below.
    set_patient("ANNA");
    load_dump(dump_text(h, rs), h.count + 1);
    // Set by hand, because no transfer over the link took place here. The check after proc_data
    // shows that the state still stands, so the dump was not rejected.
    buff_status = BUFF_DOWNLOADED;
    proc_data();
    // Stops the test here if processing failed, as header and disp_buff would then hold nothing
    // worth exporting.
    ASSERT_EQ(buff_status, BUFF_DOWNLOADED);
    ASSERT_EQ(num_recs, 4);
    // The table follows the header directly, with no separator, which is the layout that
    // data_file() in the fixture builds too.
    put("SAVED.DAT", std::string(header, HDR_TEXT) + disp_buff);

    ExportRun r = run({"--include-flagged", "SAVED.DAT"});
    EXPECT_EQ(r.status, EXIT_DONE);
    // The 12-hour times show both special cases: 12:05:09 AM becomes 00:05:09, while 12:05:09 PM
    // stays 12:05:09. The blanks and the question mark around the values are gone, and MON beside
    // 18 May, a Tuesday, shows that the weekday comes from the download and not from the date.
    EXPECT_EQ(lines(r.text, "\r\n"), (std::vector<std::string>{
        CSV_HEAD,
        "1993-05-17T08:00:00,MON,101,false,mg/dL,B,CON,,ANNA,AB1234567",
        "1993-05-18T00:05:09,MON,95,false,mg/dL,A,CHK,,ANNA,AB1234567",
        "1993-05-19T12:05:09,WED,120,false,mg/dL,A,INV,,ANNA,AB1234567",
        "1993-05-19T22:05:09,WED,,true,mg/dL,A,,,ANNA,AB1234567"}));
    // Without the flag rule's exception only the HI reading counts.
    EXPECT_EQ(lines(run({"SAVED.DAT"}).text, "\r\n").size(), 2u);
}

}  // namespace
