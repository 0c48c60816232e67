// The message box: where it stands, its lines centred in its attribute, the bell only
// when asked, the answer of the wait, and the screen put back when it closes.
#include <gtest/gtest.h>

#include <string>

#include "headless.h"
#include "platform/kit/kit.h"
#include "ui/box.h"

namespace {

class Box : public ::testing::Test {
protected:
    void SetUp() override { headless_start(); }
};

TEST_F(Box, StandsAtItsCornersWithCentredLinesWhileItWaits)
{
    std::string before = hl_row(9);
    HlShot seen;
    hl_on_wait([&] { seen = hl_wait_shots().back(); });
    hl_key(HK_ENTER);
    unsigned char k = msg_box(7, 22, 14, 58, 0x4F, false,
                              { { 1, "Line one" }, { 2, nullptr }, { 4, "Press any key" } });
    EXPECT_EQ(k, 0x0D);
    ASSERT_EQ(seen.size(), 25u);
    EXPECT_EQ(seen[7].substr(22, 1), "\xDA");           // border type 0 at the corners
    EXPECT_EQ(seen[14].substr(58, 1), "\xD9");
    // Inside: columns 23-57, 35 cells; "Line one" (8) centred on window row 1.
    int col = 23 + (35 - 8) / 2;
    EXPECT_EQ(seen[9].substr((size_t)col, 8), "Line one");
    EXPECT_EQ(seen[10].substr(23, 35), std::string(35, ' '));   // the empty row
    EXPECT_NE(seen[12].find("Press any key"), std::string::npos);
    EXPECT_EQ(hl_bells(), 0);
    EXPECT_EQ(_wrec, nullptr);                         // closed again
    EXPECT_EQ(hl_row(9), before);                      // and the screen under it is back
}

TEST_F(Box, AttributeCoversBorderTextAndBlanks)
{
    unsigned char attr[3] = {};
    hl_on_wait([&] { attr[0] = hl_attr(8, 25); attr[1] = hl_attr(9, 30); attr[2] = hl_attr(10, 30); });
    hl_key(HK_ENTER);
    msg_box(8, 25, 15, 55, 0x5F, false, { { 1, "Magenta box text" } });
    EXPECT_EQ(attr[0], 0x5F);                          // border
    EXPECT_EQ(attr[1], 0x5F);                          // a text cell of row 1
    EXPECT_EQ(attr[2], 0x5F);                          // a blank inside
}

TEST_F(Box, BellRingsBeforeTheBoxAndEscapeAnswersZero)
{
    int bells_at_wait = -1;
    hl_on_wait([&] { bells_at_wait = hl_bells(); });
    hl_key(HK_ESC);
    EXPECT_EQ(msg_box(8, 25, 15, 55, 0x4F, true, { { 1, "Receive timeout" } }), 0);
    EXPECT_EQ(bells_at_wait, 1);
    EXPECT_EQ(hl_bells(), 1);
}

}  // namespace
