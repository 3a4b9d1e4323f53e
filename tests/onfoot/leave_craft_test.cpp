// The commander stepping out of the craft he controls, in space and on a planet.
#include "world/world_fixture.h"

#include "crew/commander_fixture.h"
#include "crew/crew_classes.h"
#include "crew/crew_messages.h"
#include "crew/ship_location.h"
#include "data/anomalies.h"
#include "data/gear_defs.h"
#include "data/object_definitions.h"
#include "dynamics/object_release.h"
#include "flight/player_control.h"
#include "hud/view_state.h"
#include "onfoot/fp_character.h"
#include "core/vector3d.h"
#include "onfoot/person_actions.h"
#include "onfoot/player_person.h"
#include "support/call_log.h"
#include "screens/personal_gear.h"
#include "support/said_messages.h"

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t AIRBORNE = 0x20;

const char space_gear[] = R"(
GEAR {
  CAREER { SPACE FORCE MARINE }
  PROFILE { AUXILIARY { ITEM { jetpack, 6.0, 1, 0, ITM_FPI_JETPACK } } }
}
)";

class LeaveCraft : public WorldTest {
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        for (int i = 0; i < 4; ++i) region(i).loaded = 1;
        asset_list.Parse(commander_test_classes);
        gamer = new Gamer;
        set_text(gamer->asset_model, "TESTER.3D");
        gamer->asset_cache = nullptr;
        gamer->locations.reset();
        gamer->build_ship_locations();
        auto self = std::make_unique<AlterEgo>();
        self->init(0);
        gamer->officers[0] = std::move(self);
        craft_definition = add_definition(22, 0, AIRBORNE, "F.3D");
        add_definition(5, 0, 0, "MARINE_SFORCE");      // the commander in space
        add_definition(5, 0, 0, crew_model_file(0));   // and on a planet
        fpgear_parse(space_gear);
        init_message_queue();
        view_mode = VIEW_COMMAND_CRAFT;
        logged_calls().clear();
        call_logging = true;
    }
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        init_message_queue();
        player_object = nullptr;
        recentre_mouse = 0; // a step-out asks for it
        for (ShipRecord& record : fleet_records) {
            record.planet_data = nullptr;
            record.orientation.SetIdentity();
            record.velocity = Vector3d();
        }
        gear_free();
        delete gamer;
        gamer = nullptr;
        asset_list.Free();
        WorldTest::TearDown();
    }

    // The player's craft of a fleet slot in a region, flying.
    ShipRecord* Fly(int slot, int region_index)
    {
        ShipRecord* craft = &fleet(slot);
        craft->definition_index = static_cast<std::int16_t>(craft_definition);
        craft->definition = &object_definitions.table[static_cast<std::size_t>(craft_definition)];
        craft->radius = 20.0f;
        craft->slot_state = 1;
        craft->on_ground = 0;
        craft->hover_state = 0;
        // Flying on, not halted: the fleet records outlive a test (and a repeat of the run).
        craft->action = ACTION_DRIFT;
        craft->velocity = Vector3d();
        region_add_object(&region(region_index), craft, nullptr);
        player_object = craft;
        return craft;
    }
    // The crew messages queued, as "TEXT VOICE TIME COLOUR PROMPT".
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> out;
        for (const SaidMessage& m : said.all()) out.push_back(m.line());
        return out;
    }
    SaidMessages said;
    std::int16_t* Kit() { return gamer->officers[0]->kit; }

    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
    int craft_definition = 0;
};

ShipRecord* const on_foot = &fleet_records[FLEET_ON_FOOT];

} // namespace

TEST_F(LeaveCraft, WhoMayLeaveWhichCraftWhere)
{
    enum How { flying, landed, slow, hovering, forced };
    struct Case {
        int slot, region, career;
        How how;
        bool leaves;
    };
    const Case cases[] = {
        {0, 0, 0, flying, true},   // the capital ship in space with the command career
        {0, 0, 3, flying, false},  // not as a mobile infantry marine
        {0, 0, 9, flying, true},
        {17, 0, 0, flying, true},  // a shuttle
        {1, 0, 0, flying, false},  // a fighter only as a space force marine
        {1, 0, 9, flying, true},
        {17, 2, 3, flying, false}, // on a planet a flying craft is not left
        {17, 2, 3, landed, true},
        {17, 2, 3, slow, true},
        {17, 2, 3, hovering, true},
        {0, 2, 0, flying, false},  // the capital ship after its planetfall, still under way
        {0, 2, 0, hovering, true}, // and once it hangs in the air
        {17, 2, 3, forced, true},
        {1, 2, 9, flying, false},
    };
    gamer->officers[0]->set_fatigue(37); // the commander is tired: his rest on foot stops there
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " region " << c.region << " career " << c.career
                                        << " how " << c.how);
        gamer->career = static_cast<std::int16_t>(c.career);
        ShipRecord* craft = Fly(c.slot, c.region);
        if (c.how == landed) craft->on_ground = 1;
        if (c.how == slow) craft->hover_state = 1; // taking off at rest
        if (c.how == hovering) {
            craft->hover_state = 1;
            craft->velocity = Vector3d(0.0, 0.0, -12.0); // still settling into the hover
        }
        craft->position = craft->orientation.translation = Vector3d(0.0, 0.0, 4600.0);
        leave_craft(&region(c.region), c.how == forced ? 1 : 0);
        EXPECT_EQ(player_object == on_foot, c.leaves);
        if (c.leaves) {
            EXPECT_EQ(on_foot->region, &region(c.region));
            EXPECT_EQ(on_foot->weightless, c.region == 0 ? 1 : 0);
            EXPECT_EQ(on_foot->looked_at, craft) << "he looks at the craft he left";
            EXPECT_EQ(on_foot->launcher, nullptr);
            EXPECT_NE(on_foot->fp_character, nullptr);
            EXPECT_EQ(craft->fp_character, nullptr);
            EXPECT_EQ(on_foot->fatigue_floor, 37);
            // Every craft halts but the capital ship, which goes on as it was, also in the air over a
            // planet, still settling into its hover.
            EXPECT_EQ(craft->action == ACTION_HALT, c.slot != 0);
            if (c.slot == 0 && c.how == hovering) {
                EXPECT_EQ(craft->velocity.z, -12.0);
            }
            if (c.region == 2) {
                EXPECT_LT(on_foot->position.z, 10.0) << "he is set down on the ground";
            }
            region_remove_object(on_foot->region, on_foot, 0);
            release_dynamic(on_foot, false);
            ship_record_reset(on_foot);
        }
        region_remove_object(craft->region, craft, 0);
        ship_record_reset(craft);
        player_object = nullptr;
    }
}

TEST_F(LeaveCraft, TheCommandCareerTakesTheSpaceForceGearInSpace)
{
    gamer->career = 0;
    Kit()[291] = 1;
    Kit()[296] = 0;
    Fly(0, 0);
    leave_craft(&region(0), 0);
    ASSERT_EQ(player_object, on_foot);
    EXPECT_EQ(Kit()[296], 1) << "the jetpack";
    EXPECT_EQ(Kit()[291], 0);
    EXPECT_EQ(on_foot->fp_character->stock, Kit());
    region_remove_object(on_foot->region, on_foot, 0);
    release_dynamic(on_foot, false);
}

TEST_F(LeaveCraft, AHeavySuitMayNotLeaveOnAPlanet)
{
    gamer->career = 9;
    ShipRecord* craft = Fly(17, 2);
    craft->on_ground = 1;
    auto* suit = new FpCharacter;
    suit->body_class = 2;
    craft->fp_character = suit;
    leave_craft(&region(2), 1);
    EXPECT_EQ(player_object, craft);
    EXPECT_EQ(craft->fp_character, suit);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"You cannot exit this craft while on a planet or you'll die BEEP01.WAV 1000 15 4"});
    craft->fp_character = nullptr;
    delete suit;
}

// A commander whose own person model no definition has cannot step out on a planet, and the screen
// says why.
TEST_F(LeaveCraft, WithoutAPersonModelTheRefusalIsSaid)
{
    gamer->career = 0;
    set_text(gamer->self_model, "NOBODY.3D");
    ShipRecord* craft = Fly(0, 2);
    craft->on_ground = 1;
    leave_craft(&region(2), 0);
    EXPECT_EQ(player_object, craft);
    const std::vector<std::string> said_lines = Messages();
    ASSERT_EQ(said_lines.size(), 1u);
    EXPECT_EQ(said_lines[0].rfind("You cannot exit this craft: no person model \"NOBODY.3D\" for the commander ", 0), 0u)
        << said_lines[0];
    region_remove_object(craft->region, craft, 0);
    ship_record_reset(craft);
}

TEST_F(LeaveCraft, ARefusedLaunchChangesNothing)
{
    gamer->career = 0;
    Kit()[291] = 1;
    Kit()[296] = 0;
    ShipRecord* craft = Fly(0, 0);
    auto* light = new FpCharacter; // made for a planet: it would be made again for space
    craft->fp_character = light;
    craft->anomaly = reinterpret_cast<Anomaly*>(craft); // in hyperspace nothing launches
    leave_craft(&region(0), 0);
    craft->anomaly = nullptr;
    EXPECT_EQ(player_object, craft);
    EXPECT_EQ(craft->fp_character, light);
    EXPECT_EQ(Kit()[291], 1);
    EXPECT_EQ(Kit()[296], 0);
    craft->fp_character = nullptr;
    delete light;
}

TEST_F(LeaveCraft, NothingHappensOnFoot)
{
    player_object = on_foot;
    on_foot->on_foot = 1;
    leave_craft(&region(0), 1);
    EXPECT_EQ(player_object, on_foot);
    EXPECT_TRUE(logged_calls().empty());
}
