// The on-foot strip's weapon panel: which items have one, how it slides out and back in, and the
// digits its fields show.
#include "hud/foot_strip.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FootStrip, TheItemTableGivesPanelsNamesAndDigitGroups)
{
    EXPECT_STREQ(foot_weapon_item(0).name, "WRISTLASER");
    EXPECT_FALSE(foot_weapon_item(0).ammo);
    EXPECT_TRUE(foot_weapon_item(5).fire_mode);
    EXPECT_TRUE(foot_weapon_item(5).ammo);
    EXPECT_TRUE(foot_weapon_item(26).grenade);
    EXPECT_EQ(foot_weapon_item(28).width, 48);
    EXPECT_STREQ(foot_weapon_item(28).icon, "apmico.tga");
    EXPECT_EQ(foot_weapon_item(32).icon, nullptr);
    EXPECT_STREQ(foot_weapon_item(32).name, "TDU");
    EXPECT_STREQ(foot_weapon_item(36).name, "PSS");
    // None in hand, and items past the table: an empty name and no panel.
    for (int item : {-1, -2, 37, 1000}) {
        EXPECT_EQ(foot_weapon_item(item).icon, nullptr) << item;
        EXPECT_STREQ(foot_weapon_item(item).name, "") << item;
    }
}

TEST(FootStrip, ThePanelSlidesOutWhenPutAwayAndRisesWhenDrawnAgain)
{
    FootWeaponPanel panel;
    // Two weapons within 500 ms: the panel stays in place, its content changes.
    foot_panel_take(panel, 3, 12, 4, 0);
    foot_panel_advance(panel, 300);
    foot_panel_take(panel, 5, 20, 2, 1);
    EXPECT_EQ(panel.hide_ms, 0);
    EXPECT_EQ(panel.show_ms, 0);
    EXPECT_STREQ(panel.shown->name, "ZS10");
    EXPECT_EQ(panel.magazine_rounds, 20);
    EXPECT_EQ(panel.fire_mode, 2);

    // Put away (item 32 has no panel): the last weapon stays and slides left a pixel per ms.
    for (int frame = 0; frame < 30; ++frame) {
        foot_panel_advance(panel, 20);
        foot_panel_take(panel, 32, 0, 0, 0);
    }
    EXPECT_EQ(panel.hide_ms, 600);
    EXPECT_STREQ(panel.shown->name, "ZS10");

    // Drawn again after more than 500 ms: it rises from 250 rows below, a row per ms.
    foot_panel_take(panel, 7, 1, 1, 0);
    EXPECT_EQ(panel.hide_ms, 0);
    EXPECT_EQ(panel.show_ms, 250);
    foot_panel_advance(panel, 100);
    EXPECT_EQ(panel.show_ms, 150);
    foot_panel_advance(panel, 200);
    EXPECT_EQ(panel.show_ms, 0);

    // Exactly 500 ms away is not long enough.
    FootWeaponPanel other;
    foot_panel_take(other, 3, 0, 0, 0);
    foot_panel_advance(other, 500);
    foot_panel_take(other, 3, 0, 0, 0);
    EXPECT_EQ(other.show_ms, 0);
}

TEST(FootStrip, DigitFieldsShowValuesHeldWithinZeroTo999)
{
    struct Case {
        int value, hundreds, tens, units;
    } cases[] = {{123, 1, 2, 3}, {100, 1, 0, 0}, {99, 0, 9, 9}, {1234, 9, 9, 9}, {-5, 0, 0, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        const Digits d = display_digits(c.value);
        EXPECT_EQ(d.hundreds, c.hundreds) << c.value;
        EXPECT_EQ(d.tens, c.tens) << c.value;
        EXPECT_EQ(d.units, c.units) << c.value;
    }
}

} // namespace
