// The meter queries: the language table and single settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/link.h"
#include "link/port.h"
#include "headless.h"
#include "fake_meter.h"

namespace {

// Runs lang_select and param_select against a scripted meter: a test tells the fake port how to
// answer a command, makes the query, then checks the returned text, the globals left behind and
// the log of commands sent. Port and link state are shared by the whole program, so SetUp puts the
// fake in place before each test and TearDown takes it out again.
class Query : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();                // the retry box gets Escape from it
        fake::reset();
        serial_use(&fake::port);
        init_proc = 0;
    }
    void TearDown() override
    {
        serial_use(nullptr);
        clock_virtual(false);
    }
};

// pos5_6 stands at indexes 5 and 6 of the reply, right after DMSL?. An unknown code, lower-case en
// included, gives ten blanks but the same digit as English, so only the name tells the two apart.
struct Lang { const char *pos5_6; const char *name; unsigned char digit; };
const Lang langs[] = {
    { "EN", "English   ", '0' }, { "ES", "Spanish   ", '1' }, { "EX", "Spanish   ", '1' },
    { "FR", "French    ", '2' }, { "IT", "Italian   ", '3' }, { "NL", "Dutch     ", '4' },
    { "PT", "Portuguese", '5' }, { "SV", "Swedish   ", '6' }, { "DE", "German    ", '7' },
    { "0 ", "Symbolic  ", '8' }, { "XX", "          ", '0' }, { "en", "          ", '0' },
};

class LangReply : public Query, public ::testing::WithParamInterface<Lang> {};

TEST_P(LangReply, ReplyPositionsFiveAndSixNameTheLanguage)
{
    const Lang &k = GetParam();
    fake::on("DMSL?", fake::line_of(std::string("DMSL?") + k.pos5_6));
    // No row expects z, so a tag left unwritten fails even where the digit is 0.
    curr_lang_tag = 'z';
    EXPECT_STREQ(lang_select('?'), k.name);
    EXPECT_STREQ(curr_lang, k.name);
    EXPECT_EQ(curr_lang_tag, k.digit);
    ASSERT_EQ(fake::log.size(), 1u);
    EXPECT_EQ(fake::log[0], "DMSL?");
}

INSTANTIATE_TEST_SUITE_P(Table, LangReply, ::testing::ValuesIn(langs));

TEST_F(Query, FailedLanguageQueryGivesBlanksAndEnglishDigit)
{
    fake::on("DMSL?", fake::line_of("DMSL?FR", 1));   // always a bad checksum
    curr_lang_tag = '5';
    EXPECT_STREQ(lang_select('?'), "          ");
    EXPECT_EQ(curr_lang_tag, '0');
}

TEST_F(Query, TagLettersSetTheLanguageWithoutSending)
{
    // These letters are not the initials of the reply codes: D is Dutch here, while the reply DE
    // is German, whose letter is G.
    const struct { unsigned char tag; const char *name; unsigned char digit; } cases[] = {
        { 'E', "English   ", '0' }, { 'S', "Spanish   ", '1' }, { 'F', "French    ", '2' },
        { 'I', "Italian   ", '3' }, { 'D', "Dutch     ", '4' }, { 'P', "Portuguese", '5' },
        { 'W', "Swedish   ", '6' }, { 'G', "German    ", '7' }, { 'Y', "Symbolic  ", '8' },
        { 'Q', "          ", '0' },
    };
    for (const auto &k : cases) {
        EXPECT_STREQ(lang_select(k.tag), k.name) << k.tag;
        EXPECT_EQ(curr_lang_tag, k.digit) << k.tag;
        EXPECT_EQ(strlen(curr_lang), 10u);
    }
    EXPECT_TRUE(fake::log.empty());
}

TEST_F(Query, ParamSelectSendsFiveCharactersAndReturnsSixAtMost)
{
    // The value is the 1 and five blanks at indexes 5 to 10; the text from index 11 on is cut off.
    fake::on("DMSB?", fake::line_of("DMSB?1     and more after position ten"));
    const char *v = param_select('B', '?');
    ASSERT_EQ(fake::log.size(), 1u);
    EXPECT_EQ(fake::log[0], "DMSB?");
    EXPECT_STREQ(v, "1     ");
    // The result points into the reply buffer itself, so it holds only until the next reply is
    // stored there.
    EXPECT_EQ(v, (const char *)msg_buff + 5);
}

TEST_F(Query, ParamSelectAfterAFailureGivesSixBlanks)
{
    // An empty answer has no line end, so the exchange times out with status 2.
    fake::on("DMSU1", "");
    EXPECT_STREQ(param_select('U', '1'), "      ");
    EXPECT_EQ(xmit_stat, 2);
}

}  // namespace
