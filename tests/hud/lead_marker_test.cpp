// The gun lead markers of an armed player's target: drawn by the radar panel where a round of the gun's
// speed (with the craft's own speed when it flies forward) meets the target on its course, in the
// colour that says whether the round lives that long.
#include "hud_fixture.h"

#include "core/angles.h"
#include "core/frame_state.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "effects/palette.h"
#include "hud/camera.h"
#include "hud/contact_list.h"
#include "hud/contact_markers.h"
#include "hud/radar_panel.h"
#include "hud/scene_draw.h"
#include "hud/screen_projection.h"
#include "hud/target_locks.h"
#include "hud/view_state.h"
#include "flat_primitives.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr int kTargetKind = 1;
constexpr int kOwnKind = 2;
constexpr int kRound = 3;
constexpr int kEmptySlot = 9999;

// The player's capital ship at the origin of space, looking along +z through an identity camera on a
// 640 x 480 screen, with one gun of a 3000-unit round, armed, against a target 1000 ahead.
class LeadMarkers : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        fill_sine_table();
        projection_matrix.SetIdentity();
        render_origin = Vector3d();
        screen_centre_x = screen_half_width = 320;
        screen_centre_y = screen_half_height = view_centre_y = 240;
        reset_clip_window();

        saved_definitions = object_definitions;
        object_definitions.table.assign(4, ObjectDefinition());
        object_definitions.names.assign(4, ObjectDefinitionName());
        object_definitions.count = 4;
        object_definitions.names[kTargetKind].name_flags = 0x1001;
        object_definitions.table[kOwnKind].gun_count = 1;
        object_definitions.table[kRound].max_speed = 3000;
        object_definitions.table[kRound].lifetime_ms = 1000;

        player = &fleet_records[FLEET_CAPITAL_SHIP];
        saved_designations = player->designations;
        player->designations = designations;
        player->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        player->is_command_craft = 1;
        player->fleet_slot = FLEET_CAPITAL_SHIP;
        player->reactor_running = 1;
        player->region = &space;
        player->radar_mode = 2;
        player->weapons_armed = 1;
        player->definition = &object_definitions.table[kOwnKind];
        gun.definition_index = kRound;
        player->gun_points = &gun;
        player_object = player;

        saved_gamer = gamer;
        commander = std::make_unique<Gamer>();
        gamer = commander.get();
        for (std::int16_t& item : gamer->weapon_slot_item) item = kEmptySlot;
        gamer->power[19] = 100;

        target.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        target.definition_index = kTargetKind;
        target.region = &space;
        target.position = Vector3d(0.0, 0.0, 1000.0);
        region_add_object(&space, &target, nullptr);
        player->hud_target = &target;
        contact_list_init();
    }
    void TearDown() override
    {
        region_remove_object(&space, &target, 0);
        contact_list_free();
        contact_list_region = nullptr;
        contact_count = -1;
        object_definitions = saved_definitions;
        player_object = nullptr;
        *player = ShipRecord();
        player->designations = saved_designations;
        gamer = saved_gamer;
        commander.reset();
        last_marker_colour = 0;
        designation_locks = 0;
        projection_matrix.SetIdentity();
        screen_centre_x = screen_centre_y = screen_half_width = screen_half_height = view_centre_y = 0;
        HudTest::TearDown();
    }

    // The lead markers drawn by one pass of the panel: each marker's centre with the colour of its
    // lines. A marker is four corners at centre +- 4 pixels, each the start of two 3-pixel lines.
    std::set<std::pair<std::pair<int, int>, std::uint32_t>> Markers()
    {
        rec().ClearLog();
        SpriteBatcher sprites;
        contact_count = -1;
        draw_radar_panel(sprites, 220, 419, 344, 477, camera_transform);
        std::map<std::pair<int, int>, std::uint32_t> corners;
        for (const FlatPrimitive& p : flat_primitives(rec())) {
            if (p.type != 2) continue;
            // Lines keep their pixel centres at x - 0.5, y - 0.5.
            const int x = static_cast<int>(std::lround(p.v[0].x + 0.5f));
            const int y = static_cast<int>(std::lround(p.v[0].y + 0.5f));
            const int x1 = static_cast<int>(std::lround(p.v[1].x + 0.5f));
            const int y1 = static_cast<int>(std::lround(p.v[1].y + 0.5f));
            if (std::abs(x1 - x) + std::abs(y1 - y) == 3) corners[{x, y}] = p.v[0].colour;
        }
        std::set<std::pair<std::pair<int, int>, std::uint32_t>> out;
        for (const auto& [at, colour] : corners) {
            const int cx = at.first - 4, cy = at.second - 4;
            if (corners.count({cx - 4, cy - 4}) && corners.count({cx + 4, cy - 4}) && corners.count({cx - 4, cy + 4}))
                out.insert({{cx, cy}, colour});
        }
        return out;
    }
    static std::pair<int, int> Screen(const Vector3d& view)
    {
        int sx = 0, sy = 0;
        EXPECT_TRUE(project_to_screen(view, sx, sy));
        return {sx, sy};
    }

    ShipRecord* player = nullptr;
    MtdState designations[9];
    MtdState* saved_designations = nullptr;
    GunPoint gun;
    ObjectDefinitions saved_definitions;
    std::unique_ptr<Gamer> commander;
    Gamer* saved_gamer = nullptr;
    Region space;
    DynamicObject target;
};

TEST_F(LeadMarkers, TheMarkerStandsWhereTheRoundMeetsTheTarget)
{
    const std::uint32_t within = Colour::FromPalette(2), beyond = Colour::FromPalette(4);
    // The player looks along +z; his first axis (forward for the round's speed) is x.
    struct Case {
        const char* what;
        Vector3d own_velocity, target_velocity;
        double meet_x; // the lead point's x; it lies at the target's z
        int lifetime_ms;
        bool drawn;
        std::uint32_t colour;
    } cases[] = {
        // 1000 / sqrt(3000^2 - 300^2) = 0.33501 s of the target's 300 a second.
        {"a crossing target", {}, {300, 0, 0}, 100.5038, 1000, true, within},
        // Flying forward at 1000 the round makes 4000: 1000 / sqrt(4000^2 - 300^2) = 0.25071 s.
        {"the craft's own forward speed", {1000, 0, 0}, {300, 0, 0}, 75.2121, 1000, true, within},
        // Backing off adds nothing to the round.
        {"backing off", {-1000, 0, 0}, {300, 0, 0}, 100.5038, 1000, true, within},
        // A round that lives 300 ms dies before it gets there.
        {"a round too short-lived", {}, {300, 0, 0}, 100.5038, 300, true, beyond},
        // A target as fast as the round is never met.
        {"a target as fast as the round", {}, {3000, 0, 0}, 0, 1000, false, within},
    };
    for (const Case& c : cases) {
        player->velocity = c.own_velocity;
        target.velocity = c.target_velocity;
        object_definitions.table[kRound].lifetime_ms = c.lifetime_ms;
        const auto markers = Markers();
        if (!c.drawn) {
            EXPECT_TRUE(markers.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(markers.size(), 1u) << c.what;
        const auto at = Screen(Vector3d(c.meet_x, 0.0, 1000.0));
        EXPECT_EQ(markers.begin()->first, at) << c.what;
        EXPECT_EQ(markers.begin()->second, c.colour) << c.what;
        EXPECT_NE(markers.begin()->first, Screen(target.position)) << c.what << ": not on the target itself";
    }
    // Disarmed, no lead marker is drawn.
    player->weapons_armed = 0;
    target.velocity = Vector3d(300, 0, 0);
    EXPECT_TRUE(Markers().empty());
}

} // namespace
