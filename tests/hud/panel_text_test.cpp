// The panel text helpers: region names as the HUD shows them and values in thousands.
#include "hud/panel_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(PanelText, RegionNamesLoseOneFinalZ)
{
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Tarsisz", "Tarsis"}, {"VelanZ", "Velan"}, {"Zz", "Z"},         {"z", ""},
        {"Velan", "Velan"},    {"", ""},            {nullptr, ""},
        // Longer than any fixed buffer would hold: the whole name comes back.
        {"A region whose name runs well past twenty characters z", "A region whose name runs well past twenty characters "},
    };
    for (const auto& c : cases) EXPECT_EQ(region_display_name(c.name), c.shown) << (c.name ? c.name : "(null)");
}

TEST(PanelText, ValuesInThousandsAfterTheName)
{
    EXPECT_EQ(format_named_value("\tRNG:", 12345.0), "\tRNG:12.3");
    EXPECT_EQ(format_named_value("R ", 9999.0), "R 10.00");
    EXPECT_EQ(format_named_value("D:", -5.0), "D:0.00");
    EXPECT_EQ(format_named_value(nullptr, 250.0), "0.25");
    EXPECT_EQ(format_named_value("S:", 10000.0), "S:10.0");
}
