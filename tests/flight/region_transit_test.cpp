// Moving objects between regions and region jumps: the one transfer with its tows, reports and resets,
// arrival points, gates, flux fields, probes and the screen flash.
#include "world/world_fixture.h"

#include "core/game_random.h"
#include "crew/gamer.h"
#include "data/language_texts.h"
#include "dynamics/motion_helpers.h"
#include "flight/region_transit.h"
#include "hud/g2d.h"
#include "hud/screen_effects.h"
#include "hud/view_state.h"
#include "commands/tacops.h"
#include "core/vector3d.h"
#include "support/call_log.h"
#include "support/said_messages.h"
#include "support/temp_dir.h"

#include <memory>

namespace {

// Exercises the transfer of objects between regions and the jumps built on it, in a world whose
// first four regions count as loaded. Add and Fleet place objects, Crewed adds a commander and
// crew so that spoken reports are queued, and the tests then call transfer_object_to_region or
// RegionJump and read back regions, positions, messages and the screen flash. Fleet records,
// region contents and globals such as gamer and player_object are shared between tests, so
// TearDown undoes what was hung on them before the base class takes the world down.
class RegionTransit : public WorldTest {
  protected:
    // The base class runs first, since regions and definitions come from it. The log is emptied
    // after the definition is added, so a test sees just its own calls.
    void SetUp() override
    {
        WorldTest::SetUp();
        for (int i = 0; i < 4; ++i) region(i).loaded = 1; // nothing to read from files
        craft_definition = add_definition(22, 0);
        logged_calls().clear();
        call_logging = true;
        view_mode = 0;
        tacops_region = nullptr;
        player_object = nullptr;
        screen_flash_ms = 0;
    }
    // commander_ is set by Crewed and tells whether there is a crew to undo. gamer is put back
    // before the record it points to is destroyed, and the working directory is left before its
    // temporary directory is removed.
    void TearDown() override
    {
        if (commander_) {
            gamer = saved_gamer_;
            commander_.reset();
            cwd_.reset();
            dir_.reset();
            message_tree_free();
        }
        call_logging = false;
        logged_calls().clear();
        player_object = nullptr;
        // What a test linked the records to goes with it.
        for (ShipRecord& record : fleet_records) {
            record.planet_data = nullptr;
            record.towed = record.towed_by = nullptr;
            record.orientation.SetIdentity();
            record.velocity = Vector3d();
        }
        // The Contents objects are locals of the test bodies and already destroyed here, so the
        // regions must not keep pointers into them when the base class tears down.
        for (int i = 0; i < 4; ++i) {
            region(i).contents = nullptr;
            region(i).content_count = 0;
        }
        WorldTest::TearDown();
    }

    // Enters the object in the region last, once its position and radius are set. The definition
    // pointer leads into the shared table, where SetUp has already put the entry.
    DynamicObject* Add(DynamicObject* o, int region_index, Vector3d at = Vector3d())
    {
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->definition_index = static_cast<std::int16_t>(craft_definition);
        o->definition = &object_definitions.table[static_cast<std::size_t>(craft_definition)];
        o->radius = 10.0f;
        o->position = at;
        region_add_object(&region(region_index), o, nullptr);
        return o;
    }
    ShipRecord* Fleet(int slot, int region_index, Vector3d at = Vector3d())
    {
        ShipRecord* r = &fleet(slot);
        r->slot_state = 1;
        Add(r, region_index, at);
        return r;
    }
    // A commander record, in a scratch game directory, with its officers on the bridge and fighter 1's
    // pilot aboard, so that what they say is queued; and the fighter's words for leaving a planet.
    void Crewed()
    {
        dir_ = std::make_unique<TempDir>();
        cwd_ = std::make_unique<ScopedCwd>(dir_->path());
        saved_gamer_ = gamer;
        commander_ = std::make_unique<Gamer>();
        gamer = commander_.get();
        seat_bridge_officers();
        seat_fighter_pilot(0, 0);
        message_body_merge("PILOT_SPACEBOUND \"15,1\"\nPILOT_MSG15A \"Spacebound\"\n");
    }
    // The crew messages queued, as "SPEAKER TEXT VOICE TIME COLOUR PROMPT".
    std::vector<std::string> Messages() const { return said.lines(); }

    int craft_definition = 0;
    SaidMessages said;

  private:
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<ScopedCwd> cwd_;
    std::unique_ptr<Gamer> commander_;
    Gamer* saved_gamer_ = nullptr;
};

TEST_F(RegionTransit, ACapitalShipCarriesItsTowedShuttleWithTheLinkAndThePlanetData)
{
    ShipRecord* ship = Fleet(0, 0, Vector3d(5, 5, 5));
    ShipRecord* shuttle = Fleet(17, 0, Vector3d(9, 9, 9));
    ship->towed = shuttle;
    shuttle->towed_by = ship;
    RegionContent planet;
    ship->planet_data = &planet;
    ship->orbit_centre = Vector3d(1, 2, 3);
    ship->saved_position = Vector3d(4, 5, 6);

    // The arguments are the arrival point, the facing point, the old region and the new one.
    transfer_object_to_region(ship, Vector3d(1000, 0, 0), Vector3d(2000, 0, 0), &region(0), &region(1));

    EXPECT_EQ(ship->region, &region(1));
    EXPECT_EQ(shuttle->region, &region(1));
    // Taken after the transfer, so the hook is that of the ship at its new place; the shuttle's
    // old position of 9, 9, 9 plays no part.
    const Vector3d hook = tow_point(ship);
    EXPECT_DOUBLE_EQ(shuttle->position.x, hook.x);
    EXPECT_DOUBLE_EQ(shuttle->position.z, hook.z);
    EXPECT_EQ(ship->towed, shuttle);
    EXPECT_EQ(shuttle->towed_by, ship);
    EXPECT_EQ(shuttle->planet_data, &planet);
    EXPECT_DOUBLE_EQ(shuttle->orbit_centre.z, 3.0);
    EXPECT_DOUBLE_EQ(shuttle->saved_position.y, 5.0);
    EXPECT_EQ(region(0).objects, nullptr) << "nothing left behind";
}

TEST_F(RegionTransit, ATowThatIsNotMutualStaysBehindAndATowCycleEnds)
{
    DynamicObject* tug = Add(new DynamicObject, 0);
    DynamicObject* barge = Add(new DynamicObject, 0);
    DynamicObject* other = Add(new DynamicObject, 0);
    tug->towed = barge;
    // The barge names another tug, so the first tug's link is one-sided and does not carry it
    // along.
    barge->towed_by = other;
    transfer_object_to_region(tug, Vector3d(0, 0, 0), Vector3d(1, 0, 0), &region(0), &region(1));
    EXPECT_EQ(barge->region, &region(0));

    // A cycle of mutual tows from a stored world: each object moves once.
    barge->towed = other;
    other->towed_by = barge;
    other->towed = barge;
    barge->towed_by = other;
    transfer_object_to_region(barge, Vector3d(0, 0, 0), Vector3d(1, 0, 0), &region(0), &region(1));
    EXPECT_EQ(barge->region, &region(1));
    EXPECT_EQ(other->region, &region(1));
    EXPECT_EQ(region(0).objects, nullptr);
}

TEST_F(RegionTransit, ReportsEnvironmentAndRadarFollowTheKindOfRegion)
{
    struct Case {
        int from, to;
        bool spacebound;
        int reports;
        int environment;
        std::int32_t radar;
    };
    const Case cases[] = {
        {2, 0, true, 0, 2, 0x1000},
        {0, 1, false, 2, 2, 0x1000},
        {0, 2, false, 0, 0, 0x800},
    };
    Crewed();
    ShipRecord* fighter = Fleet(1, 0);
    // Every region has a probe of the capital ship in orbit.
    ShipRecord& ship = fleet(0);
    const auto ship_state = ship.state;
    ship.state = SLOT_IN_USE;
    std::vector<std::unique_ptr<DynamicObject>> probes;
    for (int i = 0; i < 4; ++i) {
        probes.push_back(std::make_unique<DynamicObject>());
        probes.back()->region = &region(i);
        ship.probe_slots[i].probe = probes.back().get();
        ship.probe_slots[i].state = 3;
        ship.probe_slots[i].busy = 0;
    }
    for (const Case& c : cases) {
        // The fighter still stands where the last case ended, or in region 0 where Fleet put it,
        // and must leave that list before it enters another.
        if (fighter->region) region_remove_object(fighter->region, fighter, 0);
        region_add_object(&region(c.from), fighter, nullptr);
        // The three bits of 0x1C00 start set together, so the check below shows that the transfer
        // leaves exactly one of them: 0x1000 for space, 0x800 for region 2.
        fighter->radar_filter = 0x1C00 | 0x200;
        logged_calls().clear();
        said.clear();
        transfer_object_to_region(fighter, Vector3d(0, 0, 0), Vector3d(1, 0, 0), &region(c.from), &region(c.to));
        // Its pilot says it is spacebound.
        std::vector<std::string> voices;
        for (const std::string& line : Messages())
            if (line.rfind("9 ", 0) == 0) voices.push_back(line);
        EXPECT_EQ(voices, c.spacebound ? std::vector<std::string>{"9 Spacebound JXV15ASC.WAV 500 15 0"}
                                       : std::vector<std::string>{})
            << c.from << " -> " << c.to;
        // Watched by probes, a move between two space regions reports the leaving and the entry.
        int reports = 0;
        for (const std::string& text : Messages()) reports += text.rfind("0 ", 0) == 0;
        EXPECT_EQ(reports, c.reports) << c.from << " -> " << c.to;
        EXPECT_EQ(fighter->environment, c.environment);
        EXPECT_EQ(fighter->radar_filter & 0x1C00, c.radar);
        EXPECT_EQ(fighter->radar_filter & 0x7F0000, 0x7F0000);
    }
    // The probes die with this test, so the slots are emptied here; the TearDown of this class
    // does not touch them.
    for (int i = 0; i < 4; ++i) ship.probe_slots[i] = ProbeSlot();
    ship.state = ship_state;
}

TEST_F(RegionTransit, AStaticTargetOfTheOldRegionIsDroppedADynamicOneKept)
{
    DynamicObject* o = Add(new DynamicObject, 0);
    DynamicObject* friendly = Add(new DynamicObject, 0);
    WorldObject gate;
    // OBJECT_DYNAMIC is left out, which makes the gate static. The other object stays behind in
    // region 0 too, but has that flag from Add and is kept as goal.
    gate.flags = OBJECT_WORLD;
    gate.region = &region(0);
    o->target = &gate;
    o->goal = friendly;
    // The speed is the root of 900 + 1600, so 50. From the arrival point at the origin the facing
    // point lies along +z, which turns the velocity into (0, 0, 50).
    o->velocity = Vector3d(0, 30, 40);
    transfer_object_to_region(o, Vector3d(0, 0, 0), Vector3d(0, 0, 10), &region(0), &region(1));
    EXPECT_EQ(o->target, nullptr);
    EXPECT_EQ(o->goal, friendly);
    EXPECT_DOUBLE_EQ(o->velocity.z, 50.0) << "the speed kept, turned toward the facing point";
    EXPECT_DOUBLE_EQ(o->velocity.y, 0.0);
}

TEST_F(RegionTransit, CraftCeilingTable)
{
    // Kind 22 gets 85 percent of its ceiling but no less than 4267.2: 10000 gives 8500, while 4000
    // would give 3400 and is raised. Kind 21 gets 4267.2 even with 10000, and kind 24 gets 4250
    // from 5000, below that floor.
    struct Case {
        int kind;
        float ceiling;
        float expected;
    } const cases[] = {{22, 10000.0f, 8500.0f}, {22, 4000.0f, 4267.2f}, {21, 10000.0f, 4267.2f}, {24, 5000.0f, 4250.0f}};
    for (const Case& c : cases) {
        ObjectDefinition definition;
        definition.kind = static_cast<std::int16_t>(c.kind);
        definition.ceiling = c.ceiling;
        DynamicObject o;
        o.definition = &definition;
        EXPECT_FLOAT_EQ(craft_ceiling(&o), c.expected) << c.kind << " " << c.ceiling;
    }
}

// A region's contents with their static objects at their positions.
struct Contents {
    std::vector<RegionContent> entries;
    // Held by pointer so that the addresses stored in the entries stay valid while the vector
    // grows.
    std::vector<std::unique_ptr<MovingObject>> objects;
    std::vector<Region*> links;

    void Add(int type, int id, Vector3d at, float radius)
    {
        RegionContent e;
        e.type = static_cast<std::int16_t>(type);
        e.id = static_cast<std::int16_t>(id);
        e.position = at;
        objects.push_back(std::make_unique<MovingObject>());
        objects.back()->position = at;
        objects.back()->radius = radius;
        e.object = objects.back().get();
        entries.push_back(e);
    }
    // Hands the region a pointer into entries, not a copy. Call it after the last Add, since a
    // growing vector would move the entries; later changes to an entry are seen by the region.
    void Into(Region& region)
    {
        region.contents = entries.data();
        region.content_count = static_cast<std::int16_t>(entries.size());
    }
};

TEST_F(RegionTransit, ArrivalPointsBesidePlanetsAndOtherContentsByTheSeededDraws)
{
    Contents c;
    c.Add(1, 10, Vector3d(1000, 0, 0), 500.0f);
    c.Add(4, 11, Vector3d(0, 2000, 0), 90.0f);
    c.Into(region(1));
    DynamicObject o;
    o.radius = 10.0f;

    for (int i : {0, 1}) {
        // The test makes the draws itself, in the order x, y, z, then seeds again so that
        // pick_arrival_point meets the same numbers. An extra draw or another order there would
        // break the match.
        game_srand(77);
        const double s = c.objects[static_cast<std::size_t>(i)]->radius + 10.0;
        // The two radii add 510 for the planet and 100 for the other entry, so d runs from 400510
        // to 600509 beside the first and from 15100 to 30099 beside the second. The offsets in y
        // and z stay below half of d.
        const int d = static_cast<int>(i == 0 ? game_rand() % 200000 + 400000 + s : game_rand() % 15000 + 15000 + s);
        const int y = (game_rand() % d) / 2;
        const int z = (game_rand() % d) / 2;
        game_srand(77);
        Vector3d a, f;
        pick_arrival_point(&o, &region(1), i, &a, &f);
        const Vector3d p = c.entries[static_cast<std::size_t>(i)].position;
        EXPECT_DOUBLE_EQ(a.x, p.x + d) << i;
        EXPECT_DOUBLE_EQ(a.y, p.y + y) << i;
        EXPECT_DOUBLE_EQ(a.z, p.z + z) << i;
        EXPECT_DOUBLE_EQ(f.x, a.x + d) << "the facing point lies as far again";
    }

    Vector3d a(5, 5, 5), f;
    pick_arrival_point(&o, &region(0), -1, &a, &f);
    EXPECT_DOUBLE_EQ(a.Length(), 0.0) << "no contents: the origin";
    EXPECT_DOUBLE_EQ(f.x, 10000000.0);
}

TEST_F(RegionTransit, GatesWormholesAndFluxFieldsChooseTheirDestination)
{
    Contents here, there;
    // This entry comes first but has another id. An arrival beside it would have an x of at least
    // 65110, so the bound of 40000 below tells it from the matching entry at the origin.
    there.Add(8, 3, Vector3d(50000, 0, 0), 100.0f);
    there.Add(4, 21, Vector3d(0, 0, 0), 100.0f);
    there.Into(region(1));
    Region* beta[] = {&region(1)};
    here.Add(4, 21, Vector3d(0, 0, 0), 100.0f);
    here.Add(5, 22, Vector3d(0, 0, 0), 100.0f);
    here.entries[0].links = beta;
    here.entries[0].link_count = 1;
    here.entries[1].links = beta;
    here.entries[1].link_count = 1;
    here.Into(region(0));

    // A gate: its first link, beside the entry of the same id there.
    DynamicObject* o = Add(new DynamicObject, 0);
    RegionJump(o, &here.entries[0], nullptr);
    EXPECT_EQ(o->region, &region(1));
    // With radii of 110 together the offset is at most 30109 along x and 15054 along y and z,
    // about 36900 in length, so the bound holds for any draw.
    EXPECT_LT(o->position.Minus(there.entries[1].position).Length(), 40000.0);

    // A flux field of one link returns the object to where it came from; without a record of that
    // nothing happens.
    DynamicObject* back = Add(new DynamicObject, 0);
    // The link still names region 1, so an arrival in region 3 shows that this record is followed
    // instead.
    back->came_from_region = &region(3);
    RegionJump(back, &here.entries[1], nullptr);
    EXPECT_EQ(back->region, &region(3));
    DynamicObject* lost = Add(new DynamicObject, 0);
    RegionJump(lost, &here.entries[1], nullptr);
    EXPECT_EQ(lost->region, &region(0));

    // A feature without links does nothing.
    here.entries[0].link_count = 0;
    RegionJump(lost, &here.entries[0], nullptr);
    EXPECT_EQ(lost->region, &region(0));
}

TEST_F(RegionTransit, AProbeOfRatingFourStopsAtItsFourthJump)
{
    fleet(0).slot_state = 1;
    // The player aboard the capital ship hears the navigator's report.
    Crewed();
    player_object = &fleet(0);
    DynamicObject* probe = Add(new DynamicObject, 0);
    ProbeSlot& slot = fleet(0).probe_slots[2];
    slot.probe = probe;
    slot.kind = 198;
    for (int jump = 1; jump <= 4; ++jump) {
        logged_calls().clear();
        said.clear();
        // The probe starts in Alpha, so odd jumps go to Beta and even ones back, and the
        // destination is never the region it is already in.
        RegionJump(probe, nullptr, jump % 2 ? "Beta" : "Alpha");
        EXPECT_EQ(slot.jump_count, jump);
        const bool last = jump == 4;
        EXPECT_EQ(probe->disabled != 0, last) << jump;
        EXPECT_EQ(probe->action == ACTION_HALT, last) << jump;
        bool spoke = false;
        for (const std::string& t : Messages()) spoke |= t == "4 JXV82KNO JXV82KNO.WAV 500 15 0";
        EXPECT_EQ(spoke, last) << jump;
    }
}

TEST_F(RegionTransit, OnlyAJumpSeenInTheWatchedRegionFlashesByTheFeatureKind)
{
    Contents here;
    Region* gamma[] = {&region(3)};
    here.Add(6, 30, Vector3d(), 10.0f);
    here.entries[0].links = gamma;
    here.entries[0].link_count = 1;
    here.Into(region(1));
    player_object = Fleet(0, 0);
    DynamicObject* o = Add(new DynamicObject, 1);
    RegionJump(o, &here.entries[0], nullptr);
    EXPECT_EQ(screen_flash_ms, 0) << "Beta to nulspace, neither watched";

    // The same jump is repeated with one thing changed: region 1 is now watched through
    // tacops_region. The object has to be put back there first.
    tacops_region = &region(1);
    region_remove_object(o->region, o, 0);
    region_add_object(&region(1), o, nullptr);
    RegionJump(o, &here.entries[0], nullptr);
    EXPECT_EQ(screen_flash_ms, 500);
    EXPECT_EQ(screen_flash_colour, 0xA65338FFu) << "a wormhole flashes brown";
}

TEST_F(RegionTransit, AJumpIntoThePlayersOwnRegionOnlySaysSo)
{
    player_object = Fleet(0, 0);
    RegionJump(player_object, nullptr, "Alpha");
    EXPECT_EQ(Messages(), std::vector<std::string>{"0 TRANSIT_STILL_IN_OLD_REGION BEEP12.WAV 1000 15 0"});
    EXPECT_EQ(player_object->region, &region(0));
}

} // namespace
