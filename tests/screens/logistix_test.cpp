// The Logistix: which tabs and weapon-loading button a commander gets, and the power page's rules and
// figures, run on the commander record without a device.
#include "screens/computer_helpers.h"
#include "screens/logistix_screen.h"
#include "screens/power_page.h"
#include "screens/ship_screens_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Logistix = ShipScreensTest;

TEST_F(Logistix, TabsAndTheWeaponLoadingButtonBySituation)
{
    struct Case {
        int situation;
        std::vector<int> fighter_excludes, oc_excludes;
        int tabs, slot;
    };
    // Bits stand for tabs, and the button takes the first slot they leave free: one tab gives slot
    // 1, two give slot 2. Situation 2 gets none. Excluding system 5 removes it for the fighter and
    // system 4 for the other craft, while situation 3 ignores the fighter's exclusions.
    for (const Case& c : {Case{0, {}, {}, 0b111, -1}, Case{1, {}, {}, 0b001, 1}, Case{1, {5}, {}, 0b001, -1},
                          Case{2, {}, {}, 0b011, -1}, Case{3, {}, {}, 0b011, 2}, Case{3, {}, {4}, 0b011, -1},
                          Case{3, {5}, {}, 0b011, 2}, Case{4, {}, {}, 0b111, -1}}) {
        fighter.excluded_systems = c.fighter_excludes;
        oc.excluded_systems = c.oc_excludes;
        gamer->player_craft_class = c.situation;
        gamer->player_craft_index = 1;
        select_own_craft();
        EXPECT_EQ(logistix_visible_tabs(), c.tabs) << c.situation;
        EXPECT_EQ(logistix_weapon_button_slot(), c.slot) << c.situation;
    }
    // The button stands three rows under the first free slot's top.
    EXPECT_EQ(logistix_tab_rects[1][0] + 3, 430);
    EXPECT_EQ(logistix_tab_rects[1][1], 108);
    EXPECT_EQ(logistix_tab_rects[2][1], 164);
}

// With systems whole and solar output at 0, the spare power is simply the reactor output less the
// allotments, which is what Share() relies on.
class PowerPage : public ShipScreensTest {
  protected:
    void SetUp() override
    {
        ShipScreensTest::SetUp();
        for (auto& s : gamer->systems) s.condition = 100;
        gamer->reactor_output = 60;
        gamer->solar_output = 0;
    }
    // Sets the allotments and the output so that `spare` units are left.
    void Share(int engine, int shield, int spare)
    {
        gamer->power[1] = std::int16_t(engine);
        gamer->power[2] = std::int16_t(shield);
        gamer->reactor_output = std::int16_t(engine + shield + spare);
        // A failed ASSERT here leaves only this helper; the calling test goes on, so its later
        // failures may stem from this one.
        ASSERT_EQ(gamer->spare_power(), spare);
    }
};

TEST_F(PowerPage, ClicksKeepToTheMinimumTheMaximumAndTheSparePower)
{
    // Shield control: minimum 20, maximum 40.
    Share(5, 0, 19);
    EXPECT_FALSE(power_increase(*gamer, 2)) << "19 spare cannot start a 20 minimum";
    EXPECT_EQ(gamer->consumer_power(2), 0);
    Share(5, 0, 20);
    EXPECT_TRUE(power_increase(*gamer, 2));
    EXPECT_EQ(gamer->consumer_power(2), 20) << "one click jumps to the minimum";
    EXPECT_TRUE(power_decrease(*gamer, 2));
    EXPECT_EQ(gamer->consumer_power(2), 0) << "one click below the minimum is OFF";
    EXPECT_FALSE(power_decrease(*gamer, 2)) << "nothing to take from OFF";

    // Ten units are spare, so these refusals can come only from the maxima, 20 for the engine and
    // 40 for the shield control.
    Share(20, 40, 10);
    EXPECT_FALSE(power_increase(*gamer, 1)) << "the engine is at its maximum";
    EXPECT_FALSE(power_increase(*gamer, 2));
    EXPECT_EQ(gamer->consumer_power(1), 20);

    Share(10, 30, 0);
    EXPECT_FALSE(power_increase(*gamer, 1)) << "no spare power";
    // Above the minimum a click moves one unit: the engine goes from 10 to 9 and that unit becomes
    // spare.
    EXPECT_TRUE(power_decrease(*gamer, 1));
    EXPECT_EQ(gamer->consumer_power(1), 9);
    EXPECT_EQ(gamer->spare_power(), 1);

    // The solar reactor's row has a maximum of 0; rows past the record's nineteen change nothing.
    EXPECT_FALSE(power_increase(*gamer, 0));
    // Rows run from 0 to 18, so 19 is the first one past the end and -1 lies before the start.
    for (int row : {19, 20, -1}) {
        EXPECT_FALSE(power_increase(*gamer, row)) << row;
        EXPECT_FALSE(power_decrease(*gamer, row)) << row;
    }
}

TEST(PowerGauge, PercentAndFillStepsWithAZeroMaximum)
{
    EXPECT_EQ(power_gauge_percent(10, 40), 25);
    EXPECT_EQ(power_gauge_percent(40, 40), 100);
    EXPECT_EQ(power_gauge_percent(0, 0), 0) << "a maximum of 0 shows an empty gauge";
    EXPECT_EQ(power_gauge_percent(5, -3), 0);
    std::string steps, zero;
    for (int s = 0; s <= 100; s += 10) {
        // The fill climbs towards the gauge's own percentage, here 30 of 40 = 75, with fractions
        // dropped: step 10 gives 7.5 and shows 7, step 50 gives 37. A maximum of 0 stays at 0 at
        // each step instead of dividing by it.
        steps += std::to_string(power_fill_percent(s, 30, 40)) + " ";
        zero += std::to_string(power_fill_percent(s, 0, 0)) + " ";
    }
    EXPECT_EQ(steps, "0 7 15 22 30 37 45 52 60 67 75 ");
    EXPECT_EQ(zero, "0 0 0 0 0 0 0 0 0 0 0 ");
}

TEST_F(PowerPage, LevelRowsAndMineralColours)
{
    Share(10, 20, 0);
    // Set after Share(), whose check expects no spare power. Half of 8 adds 4, so the total is 30
    // + 4 = 34, and with 30 allotted 4 are left.
    gamer->solar_output = 8;
    gamer->systems[53].condition = 50; // the solar reactor at half
    const PowerLevelRow spare = power_level_row(*gamer, 8);
    EXPECT_STREQ(spare.label, "AVAILABLE POWER UNITS");
    EXPECT_EQ(spare.full, 100);
    EXPECT_EQ(power_level_row(*gamer, 0).value, 30);
    EXPECT_EQ(power_level_row(*gamer, 2).value, 8) << "the rating";
    EXPECT_EQ(power_level_row(*gamer, 3).value, 4) << "the output at half condition";
    EXPECT_EQ(power_level_row(*gamer, 4).value, 34);
    EXPECT_EQ(spare.value, 4);
    // The 60 is the engine's 20 and the shield control's 40; of the 25 for the minima, 20 belong
    // to the shield control.
    EXPECT_EQ(power_level_row(*gamer, 5).value, 60) << "the sum of the maxima";
    EXPECT_EQ(power_level_row(*gamer, 6).value, 25) << "the sum of the minima";
    EXPECT_EQ(power_level_row(*gamer, 7).value, 30);
    EXPECT_EQ(ratio_colour(power_level_row(*gamer, 7).value, power_level_row(*gamer, 7).full), 0xff00aa00u);

    struct Case {
        int row, item, count;
        std::uint32_t colour;
    };
    // One mineral passes through three colours as its count falls from 950 to 600 to 499. The
    // other rows check that the colour follows the ratio to that row's own full mark: 50 of item
    // 67 ranks with 600 of item 71.
    for (const Case& c : {Case{0, 71, 950, 0xff00aa00u}, Case{0, 71, 600, 0xffffff00u}, Case{0, 71, 499, 0xffaa0000u},
                          Case{1, 67, 50, 0xffffff00u}, Case{2, 58, 0, 0xffaa0000u}}) {
        gamer->stock[c.item] = std::int16_t(c.count);
        const PowerLevelRow row = mineral_level_row(*gamer, c.row);
        EXPECT_EQ(row.value, c.count) << row.label;
        EXPECT_EQ(ratio_colour(row.value, row.full), c.colour) << row.label << " " << c.count;
    }
    EXPECT_STREQ(mineral_level_row(*gamer, 1).use, "(SHIELD)");
}

} // namespace
