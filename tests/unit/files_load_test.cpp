// Loading a data file without the dialog: the header's marks and the records part made
// into table text, as read_file and glymark-export both load files.
#include <gtest/gtest.h>

#include "files/datafile.h"
#include "files_data.h"
#include "files_fixture.h"

namespace {

TEST(BadMark, NamesTheFirstMarkAHeaderLacks)
{
    const std::string good = make_header(HdrSpec{});
    EXPECT_EQ(bad_mark(good.c_str()), nullptr);
    struct { int broken; int want_pos; char want_ch; } cases[] = {
        {MARK_DATE, 2, 'D'}, {MARK_MAX, 172, 'M'}, {MARK_DASH, 273, '-'},
    };
    for (auto &c : cases) {
        std::string h = good;
        h[(size_t)c.broken] = 'x';
        const file_mark *m = bad_mark(h.c_str());
        ASSERT_NE(m, nullptr) << c.broken;
        EXPECT_EQ(m->pos, c.want_pos);
        EXPECT_EQ(m->ch, c.want_ch);
    }
    std::string two = good;
    two[MARK_MAX] = two[MARK_DASH] = 'x';
    EXPECT_EQ(bad_mark(two.c_str())->pos, MARK_MAX);
}

TEST(LoadRecords, WholeRecordsCountedZeroBytesBlanked)
{
    std::string two = day_record(1, 0, 100) + day_record(2, 0, 110);
    std::string zeroed = two;
    zeroed[51] = zeroed[73 + 60] = '\0';
    std::string blanked = two;
    blanked[51] = blanked[73 + 60] = ' ';
    std::string full;
    for (int i = 0; i < MAX_RECS; i++)
        full += day_record(1 + i % 28, i % 60, 70 + i);
    struct { const char *what; std::string in; int count; std::string text; } cases[] = {
        {"no records", "", 0, ""},
        {"two records", two, 2, two},
        {"zero bytes inside become blanks", zeroed, 2, blanked},
        {"a partial record stays as text", two + std::string(30, 'p') + '\0', 2,
         two + std::string(30, 'p') + ' '},
        {"250 records and one byte more", full + "p", 250, full + "p"},
    };
    static char buf[TABLE_SIZE + 1];
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        memset(buf, 'z', sizeof buf);
        memcpy(buf, c.in.data(), c.in.size());
        EXPECT_EQ(load_records(buf, (long)c.in.size()), c.count);
        EXPECT_EQ(std::string(buf), c.text);        // then the zero byte
    }
    // A part that fills the table leaves no room for its zero byte: refused, untouched.
    memset(buf, '\0', sizeof buf);
    EXPECT_EQ(load_records(buf, TABLE_SIZE), -1);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(load_records(buf, -1), -1);
}

class LoadFile : public DialogTest {};

TEST_F(LoadFile, ReadFileKeepsEveryByteOfARecordWithAZero)
{
    std::string recs = day_record(1, 0, 100) + day_record(2, 0, 110) + day_record(3, 0, 120);
    std::string file = make_header(HdrSpec{}) + recs;
    file[345 + 55] = '\0';
    put("ZERO.DAT", file);
    buff_status = BUFF_EMPTY;
    keys({HK_ENTER});
    read_file();
    EXPECT_EQ(buff_status, BUFF_READ);
    EXPECT_EQ(num_recs, 3);
    // The table's text runs to its end: a save would write all three records back.
    std::string want = recs;
    want[55] = ' ';
    EXPECT_EQ(std::string(disp_buff), want);
}

}  // namespace
