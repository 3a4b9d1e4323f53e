// The information panel: its frame and pages by craft, the waypoint list, the jump route with its route
// cache, the location page, the probe page and the cancelled destination.
#include "hud/info_panel.h"

#include "flat_primitives.h"
#include "hud/weather.h"
#include "hud_fixture.h"

#include "core/frame_state.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "data/routes.h"
#include "dynamics/dynamic_object.h"
#include "flight/orders.h"
#include "hud/contact_list.h"
#include "terrain/mission_zones.h"
#include "terrain/terrain_engine.h"
#include "tools/content/write_connect.h"
#include "world/fleet_records.h"
#include "world/waypoints.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// One text draw as the panel issued it. The string is copied, so a test can compare it after the
// draw has returned. The observer's 32-bit argument is left out, so no test here can check it.
struct Text {
    std::string text;
    int x, y, flags, font, palette;
};
// Lies outside the fixture because the observer lambda captures nothing and can reach only
// namespace-scope data. It grows with each draw until Clear or the next SetUp empties it.
std::vector<Text> texts;

// Puts a fresh player, gamer and regions behind the HUD's globals, then lets a test set up the
// ship record, call Clear and Draw, and read back what was drawn. Texts arrive through the
// observer, shapes through the recorder's log. The globals outlive the fixture, so whatever a test
// points at its own data has to be undone in TearDown or in the test itself.
class InfoPanel : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        texts.clear();
        text_observer = [](const char* text, int x, int y, int flags, int font, std::uint32_t, int palette) {
            texts.push_back({text, x, y, flags, font, palette});
        };
        // The global pointer is only borrowed: TearDown puts the old gamer back before the
        // commander member is destroyed, so the global does not point at a freed object.
        saved_gamer = gamer;
        commander = std::make_unique<Gamer>();
        gamer = commander.get();
        gamer->power[19] = 100; // no ship class: every consumer draws on the shared slot
        saved_regions = regions;
        saved_count = region_count;
        route_cache_free();
        contact_list_init();
        // Several region names carry a spare last letter. The pages are expected to show "Tarsisz"
        // as "Tarsis" and "Velanz" as "Velan", while the waypoint list shows a planet surface's
        // name whole, so the extra letter reveals which form was drawn.
        space.name = "Tarsisz";
        space.system_name = "Tarsis";
        space.location_name = "Tarsis system";
        space.quadrant_name = "Meridian";
        other.name = "Velanz";
        other.index = 7;
        surface.name = "Tarsis Primez";
        surface.planet_surface = 1;
        Player(FLEET_CAPITAL_SHIP);
    }
    void TearDown() override
    {
        // The observer goes first, so nothing drawn during the clean-up is recorded. The HUD's
        // route is reset before the route cache is freed, because the HUD counts as one holder of
        // a cached route, and both are done while the test's region table is still in place.
        text_observer = nullptr;
        hud_route_reset();
        route_cache_free();
        contact_list_free();
        contact_list_region = nullptr;
        contact_count = -1;
        // These are the two slots the tests fly. Their records are global and point at regions
        // inside this fixture, so they are blanked before the fixture dies.
        for (int slot : {FLEET_CAPITAL_SHIP, 1}) {
            fleet_records[slot] = ShipRecord();
            waypoint_list_reset(slot);
        }
        player_object = nullptr;
        gamer = saved_gamer;
        regions = saved_regions;
        region_count = saved_count;
        if (terrain_engine) {
            // The planet is a local of the test body and is already gone when TearDown runs, so
            // the pointer must not stay in the engine. The other fields are put back by hand
            // because the engine object itself is not destroyed here.
            terrain_engine->current_planet = nullptr;
            terrain_engine->planet_size = 0;
            terrain_engine->weather_level = -1;
            terrain_engine->viewer_origin_x = terrain_engine->viewer_origin_z = 0.0;
            terrain_engine = nullptr;
        }
        pte_forget_names();
        weather_condition_index = 0;
        hud_blink = hud_pulse = 0;
        HudTest::TearDown();
    }
    // Makes the record in a slot the powered player craft in space: the capital ship's slot gives
    // a capital ship, any other slot a fighter. It does not blank the record first, so fields set
    // earlier survive a second call; loops that need a clean craft assign an empty ShipRecord
    // themselves.
    ShipRecord* Player(int slot)
    {
        ShipRecord* p = &fleet_records[slot];
        p->fleet_slot = static_cast<std::int16_t>(slot);
        p->is_capital_ship = slot == FLEET_CAPITAL_SHIP;
        p->is_fighter = slot != FLEET_CAPITAL_SHIP;
        p->reactor_running = p->engines_running = 1;
        p->region = &space;
        p->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        player_object = p;
        return p;
    }
    // Regions by name, each gate (region, target region) a jump gate; "nulspace" is added last.
    void Galaxy(const std::vector<std::string>& names, const std::vector<std::pair<int, int>>& gates)
    {
        std::vector<ConnectRegionSource> sources;
        for (const std::string& name : names) {
            ConnectRegionSource r;
            r.name = name;
            r.system_name = name + " system";
            // Each region gets its own block of a hundred ids: the first starts at 100, the second
            // at 200. Gates count up from there, so ids stay distinct as long as a region has no
            // more than a hundred gates.
            r.first_content_id = 100 * static_cast<int>(sources.size() + 1);
            sources.push_back(r);
        }
        for (auto [from, to] : gates) {
            // A gate is added to the region it leaves only, so the pair {0, 1} leads from the
            // first region to the second and not back.
            ConnectRegionSource& r = sources[static_cast<std::size_t>(from)];
            ConnectContentSource c;
            c.id = r.first_content_id + static_cast<int>(r.contents.size());
            c.type = 4;
            c.links = {to};
            c.name = "to " + names[static_cast<std::size_t>(to)];
            r.contents.push_back(c);
        }
        ConnectRegionSource nul;
        nul.name = "nulspace";
        nul.first_content_id = 100 * static_cast<int>(sources.size() + 1);
        sources.push_back(nul);
        // The regions go through the writer and the parser, so the tests run on a table made by
        // the real loader. A failed parse leaves only this helper, with the global region table
        // unchanged.
        ASSERT_EQ(connect_parse(connect_write(sources), table), ConnectResult::ok);
        // Points into the vector owned by the fixture's table, so the table must not be resized or
        // parsed again while the HUD uses it. TearDown restores the old pointer before the table
        // is destroyed.
        regions = table.regions.data();
        region_count = static_cast<int>(table.regions.size());
    }
    static std::vector<std::string> All()
    {
        std::vector<std::string> out;
        for (const Text& t : texts) out.push_back(t.text);
        return out;
    }
    // Returns the first exact match, or null. The pointer goes into the recorded list, so it is
    // good only until the next Clear or Draw.
    static const Text* Find(const std::string& text)
    {
        for (const Text& t : texts)
            if (t.text == text) return &t;
        return nullptr;
    }
    // Needed before a draw whose output is checked: both records append, and leftovers of the last
    // frame would be counted with the new one.
    void Clear()
    {
        texts.clear();
        rec().ClearLog();
    }
    // The rectangle spans x 2 to 197 and y 344 to 477. Its left edge, 2, is the limit the label
    // test measures against.
    void Draw() { draw_info_panel(2, 197, 344, 477, Transform()); }

    Gamer* saved_gamer = nullptr;
    std::unique_ptr<Gamer> commander;
    Region space, other, surface;
    RegionTable table;
    Region* saved_regions = nullptr;
    int saved_count = 0;
};

TEST_F(InfoPanel, PagesByCraftPowerAndVisibility)
{
    struct Case {
        const char* what;
        int slot, page, page_after;
        bool hidden, unpowered;
        bool background;
        std::vector<std::string> texts;
    } cases[] = {
        {"hidden: nothing at all", FLEET_CAPITAL_SHIP, 2, 2, true, false, false, {}},
        {"no power", FLEET_CAPITAL_SHIP, 2, 2, false, true, true, {"MALFUNCTION"}},
        {"capital ship, the map for any other page", FLEET_CAPITAL_SHIP, 18, 0, false, false, true,
         {"R 0", "C 0", "x65536"}},
        {"fighter, page 3: an empty frame, then the map", 1, 3, 0, false, false, true, {}},
        {"fighter, no such page", 1, 9, 0, false, false, true, {"R 0", "C 0", "x65536"}},
    };
    // A hidden or unpowered panel leaves the page number alone. An unknown page becomes 0 and the
    // map is drawn in the same frame, whereas the fighter's page 3 draws only its frame and turns
    // to 0 for the next one.
    for (const Case& c : cases) {
        ShipRecord* p = Player(c.slot);
        p->info_page = static_cast<std::uint8_t>(c.page);
        p->info_panel_on = c.hidden ? 0 : 1;
        p->reactor_running = p->engines_running = c.unpowered ? 0 : 1;
        Clear();
        Draw();
        EXPECT_EQ(p->info_page, c.page_after) << c.what;
        EXPECT_EQ(All(), c.texts) << c.what;
        const std::vector<FlatPrimitive> drawn = flat_primitives(rec());
        EXPECT_EQ(!drawn.empty(), c.background) << c.what;
        if (c.background && !drawn.empty()) {
            EXPECT_EQ(drawn[0].v[0].colour, 0x40181864u) << c.what;
        }
        fleet_records[c.slot] = ShipRecord();
    }
    // The panel with the selection is darker.
    Player(FLEET_CAPITAL_SHIP)->selection_class = 1;
    Clear();
    Draw();
    const std::vector<FlatPrimitive> drawn = flat_primitives(rec());
    ASSERT_FALSE(drawn.empty());
    // Only the top byte differs from the colour without a selection: 0x80 in place of 0x40.
    EXPECT_EQ(drawn[0].v[0].colour, 0x80181864u);
}

TEST_F(InfoPanel, WaypointListRangesRegionsAndEta)
{
    ShipRecord* p = Player(1);
    p->info_page = 1;
    Clear();
    Draw();
    EXPECT_EQ(All(), (std::vector<std::string>{"HUD_NO_WAY1", "HUD_NO_WAY2"}));

    WaypointList& list = waypoint_table[1];
    list.kinds[0] = list.kinds[1] = list.kinds[2] = WAYPOINT_POSITION;
    list.actions[0] = WAYPOINT_PROCEED;
    list.regions[0] = &space;
    list.positions[0] = Vector3d(30.0, 40.0, 0.0); // 50 units away
    list.actions[1] = WAYPOINT_WAIT;
    list.regions[1] = &other;
    list.actions[2] = WAYPOINT_EMPTY; // listed, dimmed, without a range
    list.regions[2] = &space;
    list.current = -1;
    // The time is cut to whole seconds, not rounded: 50000 / 20000 is 2.5 and shows as 0:00:02,
    // 50000 / 1001 is 49.95 and shows as 0:00:49. The speeds 1000 and 1001 stand on either side of
    // the limit.
    struct Case {
        double speed;
        int pulse;
        const char* eta; // null: none
    } cases[] = {
        {20000.0, 0, "ETA: 0:00:02"}, // 1000 x 50 / 20000 s
        {20000.0, 1, nullptr},        // the last five seconds blink
        {1000.0, 0, nullptr},         // not above 1000
        {1001.0, 0, "ETA: 0:00:49"},
    };
    for (const Case& c : cases) {
        p->velocity = Vector3d(c.speed, 0.0, 0.0);
        hud_pulse = c.pulse;
        Clear();
        Draw();
        // The range is shown in thousands: the square root of 30 x 30 + 40 x 40 is 50, which reads
        // 0.05.
        const Text* range = Find("R:0.05");
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->palette, 10);
        EXPECT_EQ(range->flags, 4);
        ASSERT_NE(Find(" (Velan) "), nullptr);
        const Text* empty = Find("3: " + std::string(order_state_text(WAYPOINT_EMPTY)));
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->palette, 96);
        EXPECT_EQ(texts.size(), 8u + 2u + (c.eta ? 1u : 0u)) << c.speed; // eight lines, two values
        if (c.eta) {
            EXPECT_NE(Find(c.eta), nullptr) << c.speed;
        }
    }
    // Far away the trip takes more than two hours: no ETA.
    list.positions[0] = Vector3d(15000000.0, 0.0, 0.0);
    // The speed is above 1000 and the pulse is still 0 from the last case, so only the length of
    // the trip can hide the ETA: 1000 x 15000000 / 2000 is 7.5 million seconds.
    p->velocity = Vector3d(2000.0, 0.0, 0.0);
    Clear();
    Draw();
    for (const Text& t : texts) EXPECT_NE(t.text.rfind("ETA", 0), 0u) << t.text;
    // A planet surface's waypoint shows the region's plain name.
    list.regions[1] = &surface;
    Clear();
    Draw();
    EXPECT_NE(Find("Tarsis Primez"), nullptr);
}

TEST_F(InfoPanel, JumpRouteFollowsTheDestinationAndTheJumps)
{
    // The regions are numbered A 0, B 1, C 2, and "nulspace" 3. No gate leads to the last one,
    // which makes it the unreachable destination at the end of this test.
    Galaxy({"A", "B", "C"}, {{0, 1}, {1, 2}});
    ShipRecord* ship = Player(FLEET_CAPITAL_SHIP);
    ship->region = &regions[0];
    ship->info_page = 1;
    ship->destination_region = 2;
    // Gives an empty string when fewer than two texts were drawn, so a wrong page fails the
    // comparison instead of reading past the end.
    const auto header = [&] { return texts.size() >= 2 ? texts[0].text + " | " + texts[1].text : std::string(); };
    Clear();
    Draw();
    EXPECT_EQ(header(), "HUD_W_WAYPOINT 1 HUD_W_OF 2 | HUD_W_NEXT HUD_W_JUMP:");
    EXPECT_EQ(All()[2], "B system");
    EXPECT_EQ(All()[6], "C system"); // the destination
    EXPECT_EQ(ship->route_step_count, 2);
    Route* built = hud_cached_route;
    ASSERT_NE(built, nullptr);

    // The shown step, a signed byte, wraps both ways; the label tells it from the current step.
    struct Case {
        int region, shown, shown_after;
        const char* label;
    } cases[] = {
        {0, 1, 1, "HUD_W_UPCOMING"}, {0, 2, 0, "HUD_W_NEXT"}, {0, 255, 1, "HUD_W_UPCOMING"},
        {1, 0, 0, "HUD_W_PRIOR"},    {1, 1, 1, "HUD_W_NEXT"},
    };
    // With two steps, 2 wraps to 0, and 255 is read as -1 and wraps to 1. From B the current step
    // is 1, so step 0, the jump out of A, is a prior one.
    for (const Case& c : cases) {
        ship->region = &regions[c.region];
        ship->info_list_index[1] = static_cast<std::uint8_t>(c.shown);
        Clear();
        Draw();
        EXPECT_EQ(ship->info_list_index[1], c.shown_after) << c.region << " " << c.shown;
        EXPECT_EQ(header(), "HUD_W_WAYPOINT " + std::to_string(c.shown_after + 1) + " HUD_W_OF 2 | " + c.label +
                                " HUD_W_JUMP:")
            << c.region << " " << c.shown;
    }
    // The route starting in A still holds in B: the cache kept it.
    EXPECT_EQ(hud_cached_route, built);

    // After a jump the shown step is the one leaving the new region.
    ship->region = &regions[1];
    ship->info_list_index[1] = 0;
    hud_route_sync();
    EXPECT_EQ(ship->info_list_index[1], 1);

    // A new destination builds a new route at the next frame.
    ship->region = &regions[0];
    ship->destination_region = 1;
    Clear();
    Draw();
    EXPECT_EQ(header(), "HUD_W_WAYPOINT 1 HUD_W_OF 1 | HUD_W_NEXT HUD_W_JUMP:");
    EXPECT_EQ(hud_route_destination, 1);

    // Without a destination, or without a way there, the page is the waypoint list.
    for (int destination : {-1, 3}) {
        ship->destination_region = static_cast<std::int16_t>(destination);
        Clear();
        Draw();
        EXPECT_EQ(All(), (std::vector<std::string>{"HUD_NO_WAY1", "HUD_NO_WAY2"})) << destination;
    }
}

TEST_F(InfoPanel, RouteCacheReleasesItsOwnReferenceOnly)
{
    Galaxy({"A", "B", "C"}, {{0, 1}, {1, 2}});
    ShipRecord* ship = Player(FLEET_CAPITAL_SHIP);
    ship->region = &regions[0];
    ship->destination_region = 2;
    draw_jump_route_panel(0, 200, 0, 130);
    ASSERT_NE(hud_cached_route, nullptr);
    // Another holder of the same route (the cache hands one route to every asker).
    Route* held = route_find(&regions[0], &regions[2]);
    ASSERT_EQ(held, hud_cached_route);
    ASSERT_EQ(held->references, 2);
    // A new destination drops the cached route once.
    ship->destination_region = 1;
    draw_jump_route_panel(0, 200, 0, 130);
    EXPECT_NE(hud_cached_route, held);
    EXPECT_EQ(held->references, 1);
    EXPECT_EQ(held->steps[1].to_region, 2); // still whole
    // Gives back the test's own reference; the pointer must not be used after this.
    route_release(held);

    // Refreshing the designation list drops the capital ship's route; the next frame builds it again.
    hud_refresh_designation_list();
    EXPECT_EQ(hud_cached_route, nullptr);
    // An origin of -1 means the ship has no route; the rebuilt one starts in region 0, where the
    // ship is.
    EXPECT_EQ(ship->route_origin, -1);
    draw_jump_route_panel(0, 200, 0, 130);
    EXPECT_NE(hud_cached_route, nullptr);
    EXPECT_EQ(ship->route_origin, 0);
}

TEST_F(InfoPanel, LocationInSpaceAndOnASurface)
{
    ShipRecord* p = Player(FLEET_CAPITAL_SHIP);
    p->info_page = 2;
    Clear();
    Draw();
    ASSERT_GE(texts.size(), 11u);
    const std::vector<std::string> expected = {"HUD_L_QUAD", "Meridian", "HUD_L_SECTOR", "Tarsis", "Tarsis system",
                                               "HUD_L_REGION", "Tarsis", "HUD_L_DATE"};
    const std::vector<std::string> in_space = All();
    EXPECT_EQ(std::vector<std::string>(in_space.begin(), in_space.begin() + 8), expected);
    EXPECT_EQ(texts[0].flags, 4); // labels end where the values begin
    EXPECT_EQ(texts[0].x, texts[1].x);

    // On a planet surface, with the terrain engine on a planet of 4 zones a side (half 409 km).
    PlanetDef planet;
    planet.size = 4;
    terrain_engine = &terrain_engine_object();
    terrain_engine->current_planet = &planet;
    terrain_engine->planet_size = 4;
    // The readout is the distance from the planet's middle in whole kilometres: a z below the half
    // is north, an x above it is east.
    terrain_engine->viewer_origin_z = 100000.0; // 100 km: 309 N
    terrain_engine->viewer_origin_x = 600000.0; // 600 km: 191 E
    p->region = &surface;
    struct Case {
        int width, weather, chosen;
        std::vector<std::string> lines; // label, value, ... of the position and weather lines
    } cases[] = {
        {799, 150, 4, {"POS: ", "309 N", "191 E", "WTHER: ", "OVERCAST", "FCAST: ", "RAIN 0m"}},
        {800, 255, 0, {"POSITION: ", "309 N", "191 E", "WEATHER: ", "STORM", "FORECAST: ", "BOILING 0m"}},
        {800, -1, 6, {"POSITION: ", "309 N", "191 E", "WEATHER: ", "", "FORECAST: ", "OVERCAST 99m"}},
    };
    // 799 is the widest screen that gets the short labels, 800 the narrowest that gets the full
    // ones.
    for (const Case& c : cases) {
        screen_width = c.width;
        terrain_engine->weather_level = c.weather;
        weather_condition_index = c.chosen;
        Clear();
        Draw();
        const std::vector<std::string> all = All();
        ASSERT_GE(all.size(), 8u);
        EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 3),
                  (std::vector<std::string>{"PLANET: ", "Tarsis Prime", "HUD_L_REGION"}));
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == "POS: " || all[i] == "POSITION: ") lines = {all[i], all[i + 1], all[i + 2]};
        // The last four texts are the weather and forecast labels with their values. The size
        // check above keeps this unsigned subtraction from wrapping.
        for (std::size_t i = all.size() - 4; i < all.size(); ++i) lines.push_back(all[i]);
        EXPECT_EQ(lines, c.lines) << c.width;
    }
    // West and south of the middle.
    terrain_engine->viewer_origin_z = 900000.0;
    // Against the half of 409 km, 900 - 409 gives 491 south and 409 - 10 gives 399 west.
    terrain_engine->viewer_origin_x = 10000.0;
    Clear();
    Draw();
    EXPECT_NE(Find("491 S"), nullptr);
    EXPECT_NE(Find("399 W"), nullptr);
}

// The location page's labels end where its values begin, 60 design pixels into the panel: with the demo's
// English texts and the HUD font, every label of the language file stands whole inside the panel on the
// narrowest screen.
TEST_F(InfoPanel, TheDemoTextsLabelsStandWholeOnTheLocationPage)
{
    std::ifstream file(std::string(ORVAX_SOURCE_DIR) + "/content/game/ENGLISH.LNG", std::ios::binary);
    ASSERT_TRUE(file) << "the demo's English texts";
    const std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Empties the message tree first, so the labels come from this file alone. It is freed again
    // at the end because the other tests expect the bare keys, such as HUD_L_QUAD, as their texts.
    message_tree_free();
    message_body_merge(body);
    device->BeginScene();
    ShipRecord* p = Player(FLEET_CAPITAL_SHIP);
    p->info_page = 2;
    PlanetDef planet;
    planet.size = 4;
    terrain_engine = &terrain_engine_object();
    terrain_engine->current_planet = &planet;
    terrain_engine->planet_size = 4;
    int labels = 0;
    for (Region* where : {&space, &surface}) {
        p->region = where;
        Clear();
        Draw();
        for (const Text& t : texts) {
            bool from_texts = false;
            for (const char* key : {"HUD_L_QUAD", "HUD_L_SECTOR", "HUD_L_REGION", "HUD_L_DATE", "HUD_L_TIME"})
                from_texts = from_texts || t.text == message_text(key);
            if (t.flags != 4 || !from_texts) continue; // the values stand left-aligned at the same x
            ++labels;
            // A label is drawn to end at its x, so its left edge is that x less its width in the
            // same font.
            EXPECT_GE(t.x - text_width(t.font, t.text.c_str()), 2) << "\"" << t.text << "\" is cut at the panel's edge";
        }
    }
    // Without this count the test would also pass if no label had been recognised.
    EXPECT_EQ(labels, 8); // five in space, the region, date and time on the surface
    device->FlushText();
    message_tree_free();
}

TEST_F(InfoPanel, ProbePageWrapsAndShowsTheSlot)
{
    ShipRecord* ship = Player(FLEET_CAPITAL_SHIP);
    ship->info_page = 3;
    ProbeSlot& slot = ship->probe_slots[0];
    slot.kind = 196;
    slot.jump_count = 3;
    struct Case {
        int index, index_after, program;
        const char* program_text;
    } cases[] = {{10, 0, 0, "HUD_P_NORMAL"}, {0, 0, 1, "HUD_P_SILENT"}, {0, 0, 2, "---"}, {255, 9, 0, nullptr}};
    // The index wraps over ten slots: 10 becomes 0, and 255, read as -1, becomes 9. Only slot 0 is
    // filled in, so the case that ends on slot 9 checks the index and no texts.
    for (const Case& c : cases) {
        ship->info_list_index[3] = static_cast<std::uint8_t>(c.index);
        slot.busy = c.program;
        Clear();
        Draw();
        EXPECT_EQ(ship->info_list_index[3], c.index_after) << c.index;
        if (!c.program_text) continue;
        EXPECT_NE(Find(std::string("HUD_P_PROGRAM: ") + c.program_text), nullptr) << c.program;
        EXPECT_NE(Find("HUD_P_JUMPS: 3/8"), nullptr);
        EXPECT_NE(Find("HUD_P_REGION: ---"), nullptr); // no probe out
        EXPECT_NE(Find("HUD_P_TARGET: ---"), nullptr);
    }
    // A probe out in another region.
    DynamicObject probe;
    probe.region = &other;
    slot.probe = &probe;
    // A launch time of 0 must still show a date: the dashes depend on there being no probe, not on
    // the time.
    slot.launched_at = 0;
    ship->info_list_index[3] = 0;
    Clear();
    Draw();
    EXPECT_NE(Find("HUD_P_REGION: Velan"), nullptr);
    EXPECT_EQ(Find("HUD_P_DATE: ---"), nullptr);
    // The probe is a local of this test while the record is global, so the pointer is dropped
    // before the probe goes out of scope.
    slot.probe = nullptr;
}

TEST_F(InfoPanel, CancelDestinationClearsTheRouteSteeringOnly)
{
    DynamicObject gate, enemy;
    gate.flags = enemy.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    gate.region = enemy.region = &space;
    for (bool steering_on_gate : {true, false}) {
        ShipRecord* p = Player(FLEET_CAPITAL_SHIP);
        p->destination_region = 2;
        p->route_step = &gate;
        // The target and the HUD target are cleared only when they are the route's own gate; an
        // enemy chosen in the meantime stays selected.
        p->target = steering_on_gate ? &gate : &enemy;
        p->hud_target = steering_on_gate ? &gate : &enemy;
        p->autopilot_flags = 0x7;
        p->info_page = 1;
        cancel_destination();
        EXPECT_EQ(object_target(p), steering_on_gate ? nullptr : &enemy);
        EXPECT_EQ(p->hud_target, steering_on_gate ? nullptr : &enemy);
        EXPECT_EQ(p->info_page, 0);
        // Of 0x7 the two low bits are cleared and 0x4 is kept.
        EXPECT_EQ(p->autopilot_flags, 0x4);
        EXPECT_EQ(p->route_step, nullptr);
        EXPECT_EQ(p->destination_region, -1);
        fleet_records[FLEET_CAPITAL_SHIP] = ShipRecord();
    }
    // Without a destination nothing of the record changes.
    ShipRecord* p = Player(FLEET_CAPITAL_SHIP);
    p->info_page = 2;
    // Both bits are ones a real cancel would clear, so finding them unchanged shows that the call
    // did nothing.
    p->autopilot_flags = 3;
    cancel_destination();
    EXPECT_EQ(p->info_page, 2);
    EXPECT_EQ(p->autopilot_flags, 3);
}

} // namespace
