// The on-foot strip's weapon panel: which items have one, how it slides out and back in, and the
// digits its fields show.
#include "hud/bar_gauges.h"
#include "hud/foot_strip.h"

#include "hud_fixture.h"

#include "core/frame_state.h"
#include "crew/crew_classes.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "support/fp_gear_fixture.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// foot_weapon_item takes any int. The table ends at 36, since 37 already yields the empty entry,
// and an entry can have a name but no icon (32, "TDU"), so callers must test the icon before
// drawing a panel.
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
        // The item in hand may be negative or past the table, so the lookup has to return a usable
        // entry. The name is an empty string rather than null, which lets it go straight into the
        // name line.
        EXPECT_EQ(foot_weapon_item(item).icon, nullptr) << item;
        EXPECT_STREQ(foot_weapon_item(item).name, "") << item;
    }
}

// Two counters drive the panel. foot_panel_advance adds the elapsed time to hide_ms and runs
// show_ms down. Taking an item that has a panel clears hide_ms, and starts show_ms only if hide_ms
// had gone past 500.
TEST(FootStrip, ThePanelSlidesOutWhenPutAwayAndRisesWhenDrawnAgain)
{
    FootWeaponPanel panel;
    // Two weapons within 500 ms: the panel stays in place, its content changes.
    foot_panel_take(panel, 3, 12, 4, 0);
    // These 300 ms count towards hide_ms until the next take clears it. 300 is under the limit, so
    // show_ms stays 0 and the new weapon does not rise from below.
    foot_panel_advance(panel, 300);
    foot_panel_take(panel, 5, 20, 2, 1);
    EXPECT_EQ(panel.hide_ms, 0);
    EXPECT_EQ(panel.show_ms, 0);
    EXPECT_STREQ(panel.shown->name, "ZS10");
    EXPECT_EQ(panel.magazine_rounds, 20);
    EXPECT_EQ(panel.fire_mode, 2);

    // Put away (item 32 has no panel): the last weapon stays and slides left a pixel per ms.
    for (int frame = 0; frame < 30; ++frame) {
        // Time advances before the take, so the first 20 ms count although item 5 was the last one
        // taken: 30 frames x 20 ms = 600. Taking item 32 leaves hide_ms alone, otherwise the sum
        // could not build up over the frames.
        foot_panel_advance(panel, 20);
        foot_panel_take(panel, 32, 0, 0, 0);
    }
    EXPECT_EQ(panel.hide_ms, 600);
    // An item without a panel must not replace the shown entry, because the old weapon's picture
    // is still needed while it slides out.
    EXPECT_STREQ(panel.shown->name, "ZS10");

    // Drawn again after more than 500 ms: it rises from 250 rows below, a row per ms.
    foot_panel_take(panel, 7, 1, 1, 0);
    // hide_ms stood at 600, more than 500, so this take both clears it and sets show_ms to the
    // full 250.
    EXPECT_EQ(panel.hide_ms, 0);
    EXPECT_EQ(panel.show_ms, 250);
    foot_panel_advance(panel, 100);
    EXPECT_EQ(panel.show_ms, 150);
    // 200 ms against the 150 left would give -50; show_ms stops at 0, the resting place.
    foot_panel_advance(panel, 200);
    EXPECT_EQ(panel.show_ms, 0);

    // Exactly 500 ms away is not long enough.
    FootWeaponPanel other;
    foot_panel_take(other, 3, 0, 0, 0);
    foot_panel_advance(other, 500);
    foot_panel_take(other, 3, 0, 0, 0);
    // The comparison is strict: 500 does not exceed 500, so the panel is back in place at once.
    EXPECT_EQ(other.show_ms, 0);
}

// Values are clamped before they are split into digits, not cut to their last three: 1234 gives 9
// 9 9 rather than 2 3 4, and -5 gives 0 0 0.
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

// The strip drawn on the recording device: sprites, texts and the segmented glyphs it asks for.
class FootStripDrawing : public HudTest {
  protected:
    // Rows come before columns, in the order the sprite observer passes them. ty1 and tx1 are the
    // far ends of the texture rectangle; the near ends are not recorded.
    struct Sprite {
        std::string bitmap;
        int y0, y1, x0, x1, ty1, tx1;
    };
    struct Text {
        std::string text;
        int x, y, flags, palette;
    };
    // The observers are lambdas without captures, so they can only write to static storage. That
    // storage outlives each test, which is why SetUp empties it.
    static inline std::vector<Sprite> sprites;
    static inline std::vector<Text> texts;

    void SetUp() override
    {
        HudTest::SetUp();
        sprites.clear();
        texts.clear();
        sprite_observer = [](const Bitmap* b, int y0, int y1, int x0, int x1, int, int ty1, int, int tx1,
                             std::uint32_t) { sprites.push_back({b->name, y0, y1, x0, x1, ty1, tx1}); };
        text_observer = [](const char* text, int x, int y, int flags, int, std::uint32_t, int palette) {
            texts.push_back({text, x, y, flags, palette});
        };
        gauges.clear();
        gauge_observer = [](const GaugeDrawn& g) { gauges.push_back(g); };
        // The icons the strip loads, already in the bitmap list.
        for (const char* name : {"zs10ico.tga", "jetpackico.tga", "backpackico.tga", "armorico.tga"}) {
            Bitmap* b = bitmap_alloc(8, 8, name, kBitmap8888, false);
            b->next = bitmap_list;
            bitmap_list = b;
        }
        // The global is put back in TearDown because commander belongs to the fixture and is
        // destroyed with it.
        saved_gamer = gamer;
        commander = std::make_unique<Gamer>();
        gamer = commander.get();
        std::strcpy(gamer->name, "VANCE");
        gamer->officers[0] = std::make_unique<AlterEgo>();
        // Every count starts at zero, so a test sees only the kit it hands out itself.
        for (std::int16_t& count : gamer->officers[0]->kit) count = 0;
        gamer->experience = 1200;
        person = std::make_unique<ShipRecord>();
        person->on_foot = 1;
        person->fp_character = gear.get();
        person->region = &region;
        // The strip is expected to show this name as "BRAVO", without the trailing z.
        region.name = "BRAVOz";
        player_object = person.get();
        // The panel is global and keeps its counters between draws, so each test starts it afresh
        // and TearDown clears it again.
        foot_weapon_panel = FootWeaponPanel{};
        frame_ms = 20;
    }
    void TearDown() override
    {
        sprite_observer = nullptr;
        text_observer = nullptr;
        gauge_observer = nullptr;
        gauges.clear();
        // person dies with the fixture, so the global pointer must be dropped here.
        player_object = nullptr;
        gamer = saved_gamer;
        foot_weapon_panel = FootWeaponPanel{};
        frame_ms = 0;
        bitmap_free_all();
        HudTest::TearDown();
    }
    // Empties the records first, so they describe the latest draw only. Pointers from FindSprite
    // and FindText point into these vectors and must not be used after another Draw.
    void Draw()
    {
        sprites.clear();
        texts.clear();
        gauges.clear();
        SpriteBatcher batcher;
        draw_foot_strip(batcher);
    }
    const Sprite* FindSprite(const std::string& name) const
    {
        for (const Sprite& s : sprites)
            if (s.bitmap == name) return &s;
        return nullptr;
    }
    // The glyphs drawn, each as "character@x,y,width,height,stroke".
    static std::vector<std::string> Glyphs()
    {
        std::vector<std::string> out;
        // For a segment glyph, value holds the character code and style the stroke width.
        for (const GaugeDrawn& g : gauges)
            if (g.kind == GaugeDrawn::Segment)
                out.push_back(std::string(1, static_cast<char>(g.value)) + "@" + Numbers({g.xa, g.ya, g.xb, g.yb, g.style}));
        return out;
    }
    // The upright gauges, each as "value@xa,ya,xb,yb".
    static std::vector<std::string> Gauges()
    {
        std::vector<std::string> out;
        // ya is the bottom end and yb the top: "50@290,476,296,428" runs from row 476 up to row
        // 428.
        for (const GaugeDrawn& g : gauges)
            if (g.kind == GaugeDrawn::Vertical)
                out.push_back(std::to_string(g.value) + "@" + Numbers({g.xa, g.ya, g.xb, g.yb}));
        return out;
    }
    static std::string Numbers(std::initializer_list<int> list)
    {
        std::string out;
        for (int n : list) out += (out.empty() ? "" : ",") + std::to_string(n);
        return out;
    }
    static inline std::vector<GaugeDrawn> gauges;
    static const Text* FindText(const std::string& text)
    {
        for (const Text& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    static bool Has(const std::vector<std::string>& list, const std::string& item)
    {
        for (const std::string& s : list)
            if (s == item) return true;
        return false;
    }

    Gamer* saved_gamer = nullptr;
    std::unique_ptr<Gamer> commander;
    std::unique_ptr<ShipRecord> person;
    FpTestGear gear;
    Region region;
};

// The same state is drawn at 640 x 480 and at 1024 x 768, to pin down both the layout and its
// rounding.
TEST_F(FootStripDrawing, TheWeaponPanelGearArmourKitsAndBottomBarAtBothSizes)
{
    gear.hold(5); // ZS10: fire mode and ammo
    gear->fire_mode[5] = 1;
    gear->loaded_rounds[5][1] = 123; // shows 23
    gear.ammo(5, 1) = 4;
    CrewMember* me = gamer->crew_member(0);
    ASSERT_NE(me, nullptr);
    me->kit[296] = 1; // jetpack
    me->kit[96] = 2;  // armour repair units, 4 uses each
    // Shown on the M row: three medpaks with one use spent leave 5, which is two uses for each.
    me->kit[ITEM_MEDPAK] = 3;
    me->kit[ITEM_NUTRIPAK] = 7;
    // Spent uses are taken from the stock: 2 units x 4 uses - 3 = 5, the "5@509,428" glyph.
    person->armor_unit_uses = 3;
    person->medpak_uses = 1;
    person->armor = 100;
    // Both fuel gauges read 50 for this amount.
    person->jetpack_fuel_ms = 30000;
    person->status_text = "ON THE MOVE";

    // The larger size scales by 1.6, and origin and width are cut to whole pixels separately. The
    // icon's left edge 16 becomes 25 and its width 128 becomes 204, so its right edge is 25 + 204
    // = 229, not 144 x 1.6 = 230. status_x is three quarters of the width, and equals the screen
    // height only because both sizes are 4:3.
    struct Case {
        int w, h;
        Sprite icon, jetpack, armour;
        std::vector<std::string> glyphs; // a selection
        std::vector<std::string> gauges;
        int bar_y, region_x, status_x;
    } cases[] = {
        {640,
         480,
         {"zs10ico.tga", 414, 480, 16, 144, 63, 127},
         {"jetpackico.tga", 428, 478, 298, 346, 47, 47},
         {"armorico.tga", 428, 478, 410, 458, 47, 47},
         {"2@4,440,8,8,1", "2@144,430,12,12,2", "3@164,430,12,12,2", "0@150,460,8,7,1", "4@162,460,8,7,1",
          "1@354,438,12,12,2", "0@374,438,12,12,2", "0@394,438,12,12,2", "T@459,428,9,6,1", "0@474,428,6,6,1",
          "2@482,428,6,6,1", "5@509,428,6,6,1", "M@459,444,9,6,1", "5@509,444,6,6,1", "N@459,460,9,6,1",
          "7@482,460,6,6,1"},
         {"50@290,476,296,428", "50@350,476,344,428"},
         415,
         637,
         480},
        {1024,
         768,
         {"zs10ico.tga", 664, 768, 25, 229, 63, 127},
         {"jetpackico.tga", 686, 766, 476, 552, 47, 47},
         {"armorico.tga", 686, 766, 656, 732, 47, 47},
         {"2@6,704,12,12,1", "2@229,688,19,19,2", "3@261,688,19,19,2", "1@566,701,19,19,2", "T@734,685,14,9,1",
          "N@734,736,14,9,1"},
         {"50@464,763,473,686", "50@558,763,549,686"},
         664,
         1019,
         768},
    };
    for (const Case& c : cases) {
        screen_width = c.w;
        screen_height = c.h;
        // Without this the second size would start from the panel state the first one left behind.
        foot_weapon_panel = FootWeaponPanel{};
        Draw();
        for (const Sprite* want : {&c.icon, &c.jetpack, &c.armour}) {
            const Sprite* got = FindSprite(want->bitmap);
            ASSERT_NE(got, nullptr) << want->bitmap;
            EXPECT_EQ((std::vector<int>{got->y0, got->y1, got->x0, got->x1, got->ty1, got->tx1}),
                      (std::vector<int>{want->y0, want->y1, want->x0, want->x1, want->ty1, want->tx1}))
                << want->bitmap << " at " << c.w;
        }
        const std::vector<std::string> glyphs = Glyphs();
        // Glyphs are only looked up, so others may be drawn as well; the gauges below must match
        // completely, order included.
        for (const std::string& g : c.glyphs) EXPECT_TRUE(Has(glyphs, g)) << g << " at " << c.w;
        EXPECT_EQ(Gauges(), c.gauges) << c.w;

        const Text* region_line = FindText("BRAVO");
        ASSERT_NE(region_line, nullptr);
        EXPECT_EQ(region_line->x, c.region_x);
        EXPECT_EQ(region_line->y, c.bar_y);
        EXPECT_EQ(region_line->flags, kTextRight | kTextVCentre);
        EXPECT_EQ(region_line->palette, 95);
        // Only the end of the line is compared, so whatever precedes the name is left open. Its x
        // is cut to a whole pixel: 3 x 1024 / 640 gives 4.
        bool name_line = false;
        for (const Text& t : texts)
            if (t.text.ends_with(" VANCE ( 1200 ) ZS10") && t.x == 3 * c.w / 640) name_line = true;
        EXPECT_TRUE(name_line) << c.w;
        const Text* status = FindText("ON THE MOVE");
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(status->x, c.status_x);
        EXPECT_EQ(status->flags, kPlaceCentred);
        EXPECT_EQ(status->palette, 95);
    }
}

// The expected positions are those of the 640 x 480 layout.
TEST_F(FootStripDrawing, ArmourDigitsGearAndItemsWithoutAPanel)
{
    CrewMember* me = gamer->crew_member(0);
    ASSERT_NE(me, nullptr);

    // 99 armour: no hundreds digit. Item 32: no panel, "TDU" in the name line. No jetpack or backpack: no
    // gear icon and no fuel gauges. A boxed status text.
    person->armor = 99;
    gear.hold(32);
    person->status_text = "HIT";
    person->status_text_boxed = "1";
    Draw();
    EXPECT_EQ(FindSprite("zs10ico.tga"), nullptr);
    EXPECT_EQ(FindSprite("jetpackico.tga"), nullptr);
    EXPECT_EQ(FindSprite("backpackico.tga"), nullptr);
    EXPECT_TRUE(Gauges().empty());
    std::vector<std::string> glyphs = Glyphs();
    EXPECT_TRUE(Has(glyphs, "9@374,438,12,12,2"));
    EXPECT_TRUE(Has(glyphs, "9@394,438,12,12,2"));
    // No character at all may stand in the hundreds cell, not even a 0, so the match is on the
    // position alone.
    for (const std::string& g : glyphs) EXPECT_FALSE(g.ends_with("@354,438,12,12,2")) << g;
    bool tdu = false;
    for (const Text& t : texts) tdu = tdu || t.text.ends_with(") TDU");
    EXPECT_TRUE(tdu);
    // Boxing pads the text with a space on each side and changes the palette from 95 to 0.
    const Text* boxed = FindText(" HIT ");
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->flags, kPlaceCentred | kTextBox);
    EXPECT_EQ(boxed->palette, 0);

    // A backpack: its icon 2 pixels higher, and still no gauges. Used kits beyond the stock show 000.
    me->kit[294] = 1;
    me->kit[ITEM_MEDPAK] = 0;
    // Five uses against no stock would be negative; the field must stop at zero.
    person->medpak_uses = 5;
    Draw();
    const Sprite* backpack = FindSprite("backpackico.tga");
    ASSERT_NE(backpack, nullptr);
    EXPECT_EQ(backpack->y0, 426);
    EXPECT_EQ(backpack->y1, 476);
    EXPECT_TRUE(Gauges().empty());
    glyphs = Glyphs();
    for (int x : {493, 501, 509}) EXPECT_TRUE(Has(glyphs, "0@" + std::to_string(x) + ",444,6,6,1")) << x;

    // A weapon put away keeps sliding out; past the screen it stops moving.
    foot_weapon_panel.shown = &foot_weapon_item(5);
    // The gear still holds item 32, so nothing clears hide_ms. The 20 ms frame would take it 15
    // past the limit, and it has to stop exactly there.
    foot_weapon_panel.hide_ms = kFootPanelHideLimit - 5;
    Draw();
    EXPECT_EQ(foot_weapon_panel.hide_ms, kFootPanelHideLimit);
}

} // namespace
