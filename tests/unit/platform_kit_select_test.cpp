// Selection lists: one string at a time at the cursor, wrap, the very pointer back.
#include <gtest/gtest.h>

#include "headless.h"
#include "platform/kit/kit.h"

static const char *langs[] = { "English", "French", "Italian", "German" };

class KitSelect : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        wopen(5, 10, 15, 50, 0, 0x6F, 0x6F);
        wtextattr(0x0F);
        wgotoxy(2, 4);                     // screen row 8, column 15
    }
    void define()
    {
        for (const char *s : langs) wsseldef(s);
    }
};

TEST_F(KitSelect, KeysMoveWithWrapAndEnterReturnsThePointer)
{
    struct { std::initializer_list<uint16_t> keys; int want; } cases[] = {
        { {}, 0 },
        { { HK_DOWN }, 1 }, { { HK_RIGHT, HK_TAB }, 2 },
        { { HK_UP }, 3 }, { { HK_LEFT, HK_LEFT }, 2 }, { { HK_STAB }, 3 },
        { { HK_DOWN, HK_DOWN, HK_DOWN, HK_DOWN }, 0 },
        { { hl_code('x'), HK_HOME, HK_DOWN }, 1 },     // other keys are ignored
    };
    for (auto &k : cases) {
        define();
        for (uint16_t key : k.keys) hl_key(key);
        hl_key(HK_ENTER);
        EXPECT_EQ(wsselget(0x70), langs[k.want]);
    }
}

TEST_F(KitSelect, ShownInBarAttributeAsWideAsTheLongest)
{
    define();
    std::string first, second;
    hl_on_wait([&] { first = hl_cells(8, 15, 8); });
    hl_key(HK_DOWN);
    hl_on_wait([&] { second = hl_cells(8, 15, 8); });
    hl_key(HK_ENTER);
    wsselget(0x70);
    EXPECT_EQ(first, "English ");
    EXPECT_EQ(second, "French  ");
    EXPECT_EQ(hl_attr(8, 21), 0x70);        // the seventh cell belongs to the list
    EXPECT_EQ(hl_attr(8, 22), 0x6F);        // Italian is seven wide: no eighth
    EXPECT_EQ(_wrec->attr, 0x0F);
}

TEST_F(KitSelect, EscapeGivesNoStringAndListIsDiscarded)
{
    define();
    hl_keys({ HK_DOWN, HK_ESC });
    EXPECT_EQ(wsselget(0x70), nullptr);
    EXPECT_EQ(wsselget(0x70), nullptr);
    EXPECT_EQ(_werrno, 13);
}
