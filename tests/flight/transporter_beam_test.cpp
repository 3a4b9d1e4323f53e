// The transporter's beams, a landed craft's team set down on foot, people moved to and from a carried
// craft, and a carried drone's cargo unloaded into the shuttle.
#include "flight/transporter_beam.h"
#include "flight/player_eject.h"

#include "core/angles.h"
#include "core/game_random.h"
#include "crew/crew_classes.h"
#include "dynamics/object_release.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/asset_classes.h"
#include "data/item_defs.h"
#include "dynamics/dynamic_object.h"
#include "flight/cargo_transfer.h"
#include "flight/view_sequences.h"
#include "support/call_log.h"
#include "support/temp_dir.h"
#include "terrain/terrain_height.h"
#include "support/said_messages.h"
#include "world/group.h"
#include "world/waypoints.h"
#include "world/world_fixture.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A person of any post at a location code, in a room.
class Walker : public CrewMember {
  public:
    // Gives a person no room yet; seat() enters one afterwards, once the ship's locations have
    // been built.
    Walker(int roster, int code)
    {
        roster_index_ = static_cast<std::int16_t>(roster);
        state = CREW_PRESENT;
        location_code = static_cast<std::int16_t>(code);
        life = 100;
    }
    std::int16_t rest_place(std::int16_t) override { return -1; }
};

class Trooper : public Marine {
  public:
    // The kind decides who may leave where: in these tests 3 is space force and 2 is infantry.
    Trooper(int roster, int kind, int code) : kind_(kind)
    {
        roster_index_ = static_cast<std::int16_t>(roster);
        state = CREW_PRESENT;
        location_code = static_cast<std::int16_t>(code);
        life = 100;
    }
    int kind() override { return kind_; }
    std::int16_t rest_place(std::int16_t) override { return -1; }

  private:
    int kind_;
};

// A carrier whose shuttle holds 100 units; items 10 and 188 take 1 and 20 units.
const char beam_classes[] = R"(
CLASS {
  ASSET { CARRIER, beam carrier, Beamer, BEAMER.3D, 1 }
  CRAFTS { shuttle, transport, S.3D, 0, 2 }
  CRAFTS { gv, rover, G.3D, 0, 1 }
}
CLASS {
  ASSET { SHUTTLE, transport, Bus, S.3D, 0 }
  CARGOBAY { 1, 100 }
}
CLASS { ASSET { gv, rover, Rover, G.3D, 0 } }
)";

std::string beam_items()
{
    // Sizes by item kind; a kind that is not listed gets size 0 and takes up no room.
    const std::map<int, int> sizes = {{10, 1}, {40, 1}, {98, 40}, {188, 20}};
    std::string body;
    // Writes one row for each kind in rising order, so that the row's place in the text matches
    // the kind.
    for (int kind = 0; kind < ITEM_KIND_COUNT; ++kind) {
        const auto found = sizes.find(kind);
        // A row comes to 85 characters with its line break, given these short values, so it fits
        // with the closing null. Longer names would need a larger buffer, or snprintf would cut
        // the row short.
        char line[96];
        std::snprintf(line, sizeof line, "   %-20s%-7d%-6d%-6s%-13s%-5d1CARGO         0     100\n", "GOODS", 1, 0, "CM",
                      "", found == sizes.end() ? 0 : found->second);
        body += line;
    }
    return body;
}

constexpr int PLANET = 2;
constexpr int SPACE = 0;

class Beams : public WorldTest {
  protected:
    // Builds upwards: definitions, then the asset and item tables, then the gamer whose model
    // names the carrier class, then its systems, locations and bays. People can be seated only
    // after the locations exist. Logging and the random seed come last, so that building the world
    // neither fills the log nor uses up draws.
    void SetUp() override
    {
        WorldTest::SetUp();
        fill_sine_table();
        // Saved before the seed is set and restored at the end, so the draws made here do not
        // change the sequence other tests see.
        saved_state_ = game_rand_state();
        for (int i = 0; i < 4; ++i) region(i).loaded = 1;
        craft_definition_ = add_definition(22, 0);
        add_definition(22, 0, 0, "CARGO2.3D");
        for (const char* model : {"CREW_SENGINEER.3D", "OFFICER_GUEST.3D", "MARINE_INFANTRY.3D", "MARINE_SFORCE.3D"})
            add_definition(5, 0, 0, model);
        // The people's models are not on disk: their groups get a person's size.
        for (const char* model : {"CREW_SENGINEER.3D", "MARINE_INFANTRY.3D"})
            if (Group* g = group_find_by_model(model)) g->radius = 2.0f;
        cwd_ = std::make_unique<ScopedCwd>(scratch_.path());
        asset_list.Parse(beam_classes);
        items_parse(beam_items());
        gamer = new Gamer;
        std::snprintf(gamer->asset_model, sizeof gamer->asset_model, "BEAMER.3D");
        for (int k = 0; k < CAPITAL_SYSTEM_COUNT; ++k) gamer->systems[k].init(k, k);
        // room() looks into the list this builds, so it has to run before the two officers below
        // are seated.
        gamer->build_ship_locations();
        gamer->has_carrier = 1;
        for (int k = 0; k < CRAFT_RECORD_COUNT; ++k) {
            gamer->shuttles[k].shuttle_bay_init(k);
            gamer->other_craft[k].oc_bay_init(k);
            gamer->drones[k].drone_bay_init();
        }
        officer(1, LOCATION_ON_STATION, 3);
        officer(8, LOCATION_ON_STATION, 3);
        // The carrier itself, slot 0, lies in space; objects() leaves it out by that slot number.
        ShipRecord& ship = fleet(0);
        ship.fleet_slot = 0;
        ship.radius = 500.0f;
        region_add_object(&region(SPACE), &ship, nullptr);
        waypoints_init();
        test_ground = TestGround{};
        test_ground.shape = TestGround::flat;
        logged_calls().clear();
        said.clear();
        call_logging = true;
        game_srand(5);
    }
    // The gamer is deleted before the item and asset tables it was built on are freed. The ground
    // and the waypoints are reset as well, since they are shared with other tests.
    void TearDown() override
    {
        call_logging = false;
        logged_calls().clear();
        said.clear();
        test_ground = TestGround{};
        init_message_queue();
        delete gamer;
        gamer = nullptr;
        items_free();
        asset_list.Free();
        cwd_.reset();
        waypoints_init();
        game_rand_set_state(saved_state_);
        WorldTest::TearDown();
    }

    ShipLocation* room(int id) const { return list_nth(gamer->locations.get(), id); }
    // Hands the person over to the gamer's slot, which frees whoever sat there, and returns a
    // plain pointer of the exact type that stays valid as long as the slot keeps its person. A
    // negative room_id leaves the person in no room.
    template <class P> P* seat(std::unique_ptr<CrewMember>& slot, std::unique_ptr<P> person, int room_id)
    {
        // Taken before the move, after which the unique_ptr is empty.
        P* p = person.get();
        slot = std::move(person);
        if (room_id >= 0) p->enter_location(room(room_id));
        return p;
    }
    Walker* officer(int i, int code, int room_id)
    {
        return seat(gamer->officers[i], std::make_unique<Walker>(i, code), room_id);
    }
    // The helpers take roster numbers and subtract where each group starts: 17 for engineers, 77
    // for marines and 157 for prisoners. An officer's number is the index itself.
    Walker* engineer(int i, int code, int room_id)
    {
        return seat(gamer->system_engineers[i - 17], std::make_unique<Walker>(i, code), room_id);
    }
    Walker* prisoner(int i, int code, int room_id)
    {
        return seat(gamer->prisoners[i - 157], std::make_unique<Walker>(i, code), room_id);
    }
    Trooper* marine(int i, int kind, int code, int room_id)
    {
        return seat(gamer->marines[i - 77], std::make_unique<Trooper>(i, kind, code), room_id);
    }
    // Returns a copy of the matching entries, so a caller may remove objects from the region while
    // going through the result.
    std::vector<DynamicObject*> objects(int region_index, bool persons)
    {
        std::vector<DynamicObject*> out;
        for (DynamicObject* o = region(region_index).objects; o; o = next_dynamic(o))
            if (o->definition && definition_is_person(o->definition) == persons && o->fleet_slot != 0) out.push_back(o);
        return out;
    }
    // Finds the first person with that crew number, or null if the region has none; tests use the
    // null to show that somebody got no object.
    DynamicObject* person_object(int region_index, int crew)
    {
        for (DynamicObject* o : objects(region_index, true))
            if (o->crew_index == crew) return o;
        return nullptr;
    }
    static std::vector<std::int64_t> calls_of(const char* name)
    {
        std::vector<std::int64_t> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(c.value);
        return out;
    }
    // The texts of the crew messages queued.
    std::vector<std::string> messages() const { return said.texts(); }
    SaidMessages said;
    // The definition pointer is taken from the table as it stands, so later additions to the table
    // would leave it stale. Fields not set here keep what the shared record held before.
    ShipRecord* craft(int slot, int region_index, const Vector3d& at)
    {
        ShipRecord* r = &fleet(slot);
        r->definition_index = static_cast<std::int16_t>(craft_definition_);
        r->definition = &object_definitions.table[static_cast<std::size_t>(craft_definition_)];
        r->radius = 10.0f;
        r->fleet_slot = static_cast<std::int16_t>(slot);
        r->position = at;
        // 255 marks an empty place. Clearing the whole list first lets a test fill in the leading
        // entries alone.
        std::fill(std::begin(r->crew_ids), std::end(r->crew_ids), std::uint8_t(255));
        region_add_object(&region(region_index), r, nullptr);
        return r;
    }

    int craft_definition_ = 0;
    std::uint32_t saved_state_ = 0;
    TempDir scratch_;
    std::unique_ptr<ScopedCwd> cwd_;
};

TEST_F(Beams, BeamDownPlacesTenOnTheGridWithTheReserveAsAPod)
{
    for (int i = 17; i <= 27; ++i) engineer(i, 841, 5); // eleven waiting
    // Same code as the others but in room 3, so counting by code alone would give twelve instead
    // of eleven.
    engineer(28, 841, 3);                                // sent, not yet in the room
    gamer->reserve[40] = 12;
    gamer->reserve[450] = 3;

    const Vector3d point(1000.0, 2000.0, 0.0);
    // The returned object is the last person who got one: crew 26, the tenth.
    DynamicObject* last = transporter_beam_down(&region(PLANET), point);

    EXPECT_EQ(messages(), std::vector<std::string>{"11 PEOPLE DEPLOYED"});
    const std::vector<DynamicObject*> people = objects(PLANET, true);
    // The message speaks of eleven because it counts the people sent, while the grid has room for
    // ten objects.
    ASSERT_EQ(people.size(), 10u);
    EXPECT_EQ(last, person_object(PLANET, 26));
    EXPECT_EQ(person_object(PLANET, 27), nullptr) << "the eleventh is set down without an object";
    EXPECT_EQ(gamer->crew_member(27)->location(), LOCATION_SET_DOWN);
    EXPECT_EQ(gamer->crew_member(28)->location(), 841);

    DynamicObject* first = person_object(PLANET, 17);
    ASSERT_NE(first, nullptr);
    // The spacing is three radii cut to a whole number: 2.0 x 3 gives 6. The assertion makes sure
    // that the model's group radius was really applied.
    const int g = static_cast<int>(first->radius * 3.0f);
    ASSERT_EQ(g, 6);
    // Cell 0 is the target point and belongs to the pod, so the first person stands in cell 1, one
    // step along x.
    EXPECT_DOUBLE_EQ(first->position.x, 1000.0 + g);
    EXPECT_DOUBLE_EQ(first->position.y, 2000.0);
    DynamicObject* third = person_object(PLANET, 19); // cell 3: the second row
    // With three cells to a row, cell 3 is back at column 0 and one step along y: (1000, 2006).
    EXPECT_DOUBLE_EQ(third->position.x, 1000.0);
    EXPECT_DOUBLE_EQ(third->position.y, 2000.0 + g);
    EXPECT_EQ(first->on_ground, 1);
    EXPECT_EQ(first->fleet_slot, -1);

    const std::vector<DynamicObject*> pods = objects(PLANET, false);
    ASSERT_EQ(pods.size(), 1u);
    EXPECT_DOUBLE_EQ(pods[0]->position.x, 1000.0);
    EXPECT_DOUBLE_EQ(pods[0]->position.y, 2000.0);
    // Emptied first, so that what is read afterwards came from this pod.
    clear_cargo_buffer();
    cargo_to_buffer(pods[0]);
    EXPECT_EQ(cargo_transfer_buffer[40], 12);
    EXPECT_EQ(cargo_transfer_buffer[450], 0) << "the people kinds stay out of the pod";
    // The reserve is moved into the pod and not copied.
    EXPECT_EQ(gamer->reserve[40], 0);
}

TEST_F(Beams, ARefusedBeamDownPlacesNothing)
{
    engineer(17, 841, 5);
    gamer->reserve[40] = 12;
    // A condition of 0 refuses the whole beam before anything is touched, so the reserve must
    // still hold its 12.
    system_set_condition(&gamer->systems[6], 0);
    EXPECT_EQ(transporter_beam_down(&region(PLANET), Vector3d(0, 0, 0)), nullptr);
    EXPECT_EQ(messages(), std::vector<std::string>{"TRANSPORTER IS DESTROYED"});
    EXPECT_TRUE(objects(PLANET, true).empty());
    EXPECT_TRUE(objects(PLANET, false).empty());
    EXPECT_EQ(gamer->reserve[40], 12);

    // Nobody waiting: no text is queued at all, and the reserve still comes down as a pod.
    system_set_condition(&gamer->systems[6], 100);
    // Changing the code alone takes the engineer out of the waiting group; he has not left the
    // room.
    gamer->crew_member(17)->location_code = LOCATION_ON_STATION;
    logged_calls().clear();
    said.clear();
    DynamicObject* pod = transporter_beam_down(&region(PLANET), Vector3d(0, 0, 0));
    EXPECT_TRUE(messages().empty());
    ASSERT_NE(pod, nullptr);
    EXPECT_FALSE(definition_is_person(pod->definition));
    EXPECT_TRUE(objects(PLANET, true).empty());
}

TEST_F(Beams, WhoComesDownAndHow)
{
    marine(77, 3, 841, 5); // space force: dies on a planet
    marine(78, 2, 841, 5);
    prisoner(157, 841, 5);
    // The prisoner's object takes its race from the ship's boarders, so a value other than 0 is
    // needed to tell the two apart.
    fleet_records[0].boarder_race = 6;
    test_ground.height = -4.0f; // water, nothing below

    transporter_beam_down(&region(PLANET), Vector3d(0, 0, 0));
    // The space force marine is not just left without an object: the beam ends his life.
    EXPECT_EQ(crew_life_factor(gamer->crew_member(77)), 0);
    EXPECT_EQ(person_object(PLANET, 77), nullptr);
    DynamicObject* infantry = person_object(PLANET, 78);
    ASSERT_NE(infantry, nullptr);
    // The ground lies at -4, yet the person is placed at the surface, height 0, floating and not
    // counted as on the ground.
    EXPECT_EQ(infantry->position.z, 0.0);
    EXPECT_EQ(infantry->nav_mode, NAV_FLOATING);
    EXPECT_EQ(infantry->on_ground, 0);
    DynamicObject* captive = person_object(PLANET, 157);
    ASSERT_NE(captive, nullptr);
    EXPECT_EQ(captive->race, 6);
    EXPECT_EQ(captive->caste, 0);

    // In space only the space force comes out; the others are set down by the roster without an object.
    marine(79, 3, 841, 5);
    marine(80, 2, 841, 5);
    transporter_beam_down(&region(SPACE), Vector3d(0, 0, 0));
    EXPECT_NE(person_object(SPACE, 79), nullptr);
    // This marine is infantry: on the planet his kind got an object, in space it gets none.
    EXPECT_EQ(person_object(SPACE, 80), nullptr);
}

TEST_F(Beams, BeamUpTakesTheMarkedAndLeavesTheRest)
{
    const int place = 0; // the test planet region has no content entry: place 0
    std::vector<DynamicObject*> marked;
    // Twenty engineers, 17 to 36, each with a flagged object. The last differs in nothing but the
    // place where he waits, so being left behind can have no other cause.
    for (int i = 0; i < 20; ++i) {
        Walker* p = engineer(17 + i, LOCATION_SET_DOWN, 107);
        p->set_deploy_region(i < 19 ? place : 99); // the last one waits at another place
        DynamicObject* o = new_object(3);
        o->crew_index = static_cast<std::int16_t>(17 + i);
        o->flags |= 0x08000000u;
        region_add_object(&region(PLANET), o, nullptr);
        marked.push_back(o);
    }
    // The next two objects lack the flag. One person is alive and must stay; the other has life 0
    // and is taken all the same.
    DynamicObject* staying = new_object(3);
    staying->crew_index = 9;
    seat(gamer->pilots[0], std::make_unique<Walker>(9, LOCATION_SET_DOWN), 107);
    region_add_object(&region(PLANET), staying, nullptr);
    DynamicObject* dead = new_object(3);
    dead->crew_index = 10;
    seat(gamer->pilots[1], std::make_unique<Walker>(10, LOCATION_SET_DOWN), 107)->set_life(0);
    region_add_object(&region(PLANET), dead, nullptr);

    // Plays the draws through in advance: two per person in roster order, first one chance in 20,
    // then one in 10. The same seed is set again before the real call, so a draw added, dropped or
    // made in another order there would shift the later results and fail the comparison.
    game_srand(21);
    std::vector<int> expected;
    for (int i = 0; i < 19; ++i) {
        int bits = 0;
        if (game_rand() % 20 == 0) bits |= CREW_RADIATED;
        if (game_rand() % 10 == 0) bits |= CREW_INFECTED;
        expected.push_back(bits);
    }
    game_srand(21);
    transporter_beam_up(&region(PLANET));

    int radiated = 0, infected = 0;
    for (int i = 0; i < 19; ++i) {
        CrewMember* m = gamer->crew_member(17 + i);
        EXPECT_EQ(m->location(), LOCATION_OFF_DUTY) << i;
        EXPECT_EQ(m->flags() & (CREW_RADIATED | CREW_INFECTED), expected[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(marked[static_cast<std::size_t>(i)]->action, 12) << "beamed away";
        radiated += (expected[static_cast<std::size_t>(i)] & CREW_RADIATED) != 0;
        infected += (expected[static_cast<std::size_t>(i)] & CREW_INFECTED) != 0;
    }
    // If no draw hit, the comparison above would match zeros with zeros and prove nothing about
    // the flags.
    EXPECT_GT(radiated + infected, 0) << "the seed shows at least one draw hitting";
    EXPECT_EQ(gamer->crew_member(36)->location(), LOCATION_SET_DOWN) << "left behind";
    EXPECT_EQ(marked.back()->action, ACTION_HALT);
    EXPECT_EQ(gamer->crew_member(9)->location(), LOCATION_SET_DOWN);
    EXPECT_NE(staying->action, 12);
    EXPECT_EQ(dead->action, 12);
    // Nineteen counts the extracted crew; the dead person's object disappears too but is not in
    // the number.
    EXPECT_EQ(messages(), std::vector<std::string>{"19 PEOPLE EXTRACTED"});
}

TEST_F(Beams, ATeamIsSetDownBesideTheCraftUnderItsLeader)
{
    ShipRecord* shuttle = craft(17, PLANET, Vector3d(500.0, 600.0, 0.0));
    officer(0, 0x7fff, 75);
    marine(77, 3, 842, 75);
    marine(78, 2, 842, 75);
    marine(79, 2, 842, 75);
    // The places hold roster numbers. The commander and the space force marine come first, so the
    // leader has to be found further down the list, at 78.
    const std::uint8_t ids[] = {0, 77, 78, 79};
    std::copy(std::begin(ids), std::end(ids), shuttle->crew_ids);

    deploy_team_on_foot(49, shuttle);

    DynamicObject* leader = person_object(PLANET, 78);
    DynamicObject* follower = person_object(PLANET, 79);
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(follower, nullptr);
    EXPECT_EQ(objects(PLANET, true).size(), 2u) << "neither the commander nor the space force";
    // The first person to get off leads and follows nobody; the next one is tied to him by the
    // escorted pointer.
    EXPECT_EQ(follower->escorted, leader);
    EXPECT_EQ(leader->escorted, nullptr);
    EXPECT_EQ(crew_waypoint_map[78], 49);
    EXPECT_EQ(crew_waypoint_map[79], 49);
    // Whoever stays aboard is assigned no waypoint list, shown by -1, while the two on the ground
    // share list 49.
    EXPECT_EQ(crew_waypoint_map[77], -1);
    EXPECT_EQ(shuttle->crew_ids[0], 0);
    EXPECT_EQ(shuttle->crew_ids[1], 77);
    // The places of those who left become empty without the others moving up.
    EXPECT_EQ(shuttle->crew_ids[2], 255);
    EXPECT_EQ(shuttle->crew_ids[3], 255);
    EXPECT_EQ(gamer->crew_member(78)->location(), LOCATION_SET_DOWN);
    EXPECT_EQ(ship_location_id(gamer->crew_member(78)->location_record()), 107);

    // The grid starts two radii behind the craft (its forward axis is x) and runs along x.
    const double origin_x = 500.0 - 2.0 * 10.0;
    // With a craft radius of 10 the grid begins at x = 480; a follower of radius 2 would then
    // stand at 486.
    EXPECT_DOUBLE_EQ(leader->position.x, origin_x);
    EXPECT_DOUBLE_EQ(leader->position.y, 600.0);
    EXPECT_FLOAT_EQ(static_cast<float>(follower->position.x), static_cast<float>(origin_x) + follower->radius * 3.0f);

    // A craft in space sets nobody down.
    ShipRecord* in_space = craft(18, SPACE, Vector3d());
    // The id is still there after the call, which shows that the function gave up before clearing
    // any place.
    in_space->crew_ids[0] = 79;
    deploy_team_on_foot(50, in_space);
    EXPECT_EQ(in_space->crew_ids[0], 79);
}

TEST_F(Beams, DroneCargoMovesWhileItFits)
{
    ShipRecord* shuttle = craft(17, PLANET, Vector3d());
    // Slot 17 is shuttle 0, so its bay record is the one at index 0.
    gamer->shuttles[0].carried_drone = 2;
    gamer->shuttles[0].cargo[10] = 40; // 100 - 20 for the drone - 40: room for two units of 20
    DroneRecord& drone = gamer->drones[2];
    drone.held_items[0] = EMPTY_ITEM;
    drone.held_counts[0] = 5; // no item kind: passed over
    drone.held_items[1] = 188;
    drone.held_counts[1] = 3;
    EXPECT_EQ(drone_has_cargo(shuttle), 1);

    load_drone_cargo(shuttle);
    // The 40 free units take two items of 20. The third stays in the drone, and the message
    // reports a full bay instead of a finished load.
    EXPECT_EQ(gamer->shuttles[0].cargo[188], 2);
    EXPECT_EQ(drone.held_counts[1], 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"SC-1: DYN_AI_FULL"});

    // Frees 40 units: 100 - 20 for the drone - 40 for the two loaded items leaves 40, and the last
    // item fits.
    gamer->shuttles[0].cargo[10] = 0;
    logged_calls().clear();
    said.clear();
    load_drone_cargo(shuttle);
    EXPECT_EQ(gamer->shuttles[0].cargo[188], 3);
    EXPECT_EQ(messages(), std::vector<std::string>{"SC-1: TRANSIT_DRONE_CARGO_LOADED"});

    // The loading has already brought the other count to 0, so after this the drone holds nothing
    // and the answer changes.
    drone.held_counts[0] = 0;
    EXPECT_EQ(drone_has_cargo(shuttle), 0);
    gamer->shuttles[0].carried_drone = 99;
    // Drone 2 has goods again, so the answer of 0 must come from 99 not naming a carried drone.
    drone.held_counts[1] = 4;
    EXPECT_EQ(drone_has_cargo(shuttle), 0);
}

TEST_F(Beams, PeopleMoveBetweenAShuttleAndItsCarriedCraft)
{
    ShipRecord* shuttle = craft(17, PLANET, Vector3d());
    marine(78, 2, 842, 75);
    EXPECT_EQ(craft_transfer_to_carried_oc(shuttle, 78), 0) << "no other craft carried";
    // Index 0 is a real craft and not a sign for none, so the same call that was refused above now
    // succeeds and moves the marine from room 75 to 91.
    gamer->shuttles[0].carried_oc = 0;
    EXPECT_EQ(craft_transfer_to_carried_oc(shuttle, 78), 1);
    EXPECT_EQ(ship_location_id(gamer->crew_member(78)->location_record()), 91);
    EXPECT_EQ(craft_transfer_from_carried_oc(shuttle, 78), 1);
    EXPECT_EQ(ship_location_id(gamer->crew_member(78)->location_record()), 75);
    EXPECT_EQ(craft_transfer_to_carried_oc(&fleet(1), 78), 0) << "not a shuttle";
}

// The player gives up his craft.
class Eject : public Beams {
  protected:
    // The player's pointer and the view phase are global and are cleared before the base class
    // takes the world down, so that nothing refers to a craft that has gone.
    void TearDown() override
    {
        player_object = nullptr;
        view_sequence_phase = 0;
        Beams::TearDown();
    }
    ShipRecord* fly(int slot, int region_index, int on_ground = 0)
    {
        // The tests fly the same record several times. Linking it into a region while it is still
        // listed in one would corrupt the object lists, so it is taken out of all four first.
        for (int i = 0; i < 4; ++i) region_remove_object(&region(i), &fleet_records[slot], 0); // listed once
        ShipRecord* r = craft(slot, region_index, Vector3d(100.0, 200.0, 0.0));
        r->on_ground = static_cast<std::uint8_t>(on_ground);
        r->nav_mode = 0;
        r->anomaly = nullptr;
        r->life_state = LIFE_ACTIVE;
        view_sequence_phase = 0; // a loss of the player's craft before starts one
        player_object = r;
        return r;
    }
    // The logged texts are the reasons for destruction, in the order they happened; an empty list
    // means nothing was destroyed.
    static std::vector<std::string> kills()
    {
        std::vector<std::string> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == "kill_object") out.push_back(c.text);
        return out;
    }
};

TEST_F(Eject, WhatEachCraftDoesWhere)
{
    struct Case {
        int slot;
        int region;
        int on_ground;
        bool possible;
        const char* reason; // null: nothing destroyed
        int status;
    };
    // Slot 1 ejects in space but destroys itself on a planet, landed or not. The ship and the
    // shuttle destroy themselves in space and leave status 4, while 33 and 49 are refused there.
    // The same shuttle over a planet leaves the status at 0.
    const Case cases[] = {
        {1, SPACE, 0, true, "Player Eject", 0},   {1, PLANET, 1, true, "Self Destruct", 0},
        {1, PLANET, 0, true, "Self Destruct", 0}, {0, SPACE, 0, true, "Self Destruct", 4},
        {17, SPACE, 0, true, "Self Destruct", 4}, {33, SPACE, 0, false, nullptr, 0},
        {49, SPACE, 0, false, nullptr, 0},        {17, PLANET, 0, true, "Self Destruct", 0},
    };
    for (const Case& c : cases) {
        gamer->status = 0;
        fly(c.slot, c.region, c.on_ground);
        logged_calls().clear();
        said.clear();
        // An argument of 0 asks whether ejecting is possible and 1 carries it out; both must give
        // the same answer.
        EXPECT_EQ(player_eject(0), c.possible) << c.slot;
        EXPECT_TRUE(kills().empty()) << "asking destroys nothing";
        EXPECT_EQ(player_eject(1), c.possible) << c.slot;
        EXPECT_EQ(kills(), c.reason ? std::vector<std::string>{c.reason} : std::vector<std::string>{}) << c.slot;
        EXPECT_EQ(gamer->status, c.status) << c.slot;
        EXPECT_NE(player_object, &fleet_records[FLEET_ON_FOOT]) << c.slot << ": the commander stays aboard";
    }
}

TEST_F(Eject, RefusedSilentlyInHyperspaceOrDuringAViewSequence)
{
    ShipRecord* fighter = fly(1, SPACE);
    // Serves purely as a non-null pointer. It does not point to an Anomaly, so code that read
    // through it would go wrong.
    Anomaly* some = reinterpret_cast<Anomaly*>(&region(3)); // never looked into
    fighter->anomaly = some;
    EXPECT_FALSE(player_eject(0));
    EXPECT_FALSE(player_eject(1));
    // Cleared again so that the next refusal can only be due to the view sequence.
    fighter->anomaly = nullptr;
    view_sequence_phase = 2;
    EXPECT_FALSE(player_eject(1));
    EXPECT_TRUE(kills().empty());
}

TEST_F(Eject, ALandedShuttleIsAbandonedWithItsCabinCrew)
{
    add_definition(5, 0, 0, crew_model_file(0)); // the commander on foot, before the craft take definitions
    for (int afloat = 0; afloat < 2; ++afloat) {
        ShipRecord* shuttle = fly(17, PLANET, afloat ? 0 : 1);
        // Set after fly(), which resets nav_mode. The second round thus has a shuttle that is not
        // on the ground but floating, and it must be abandoned in the same way.
        if (afloat) shuttle->nav_mode = NAV_FLOATING;
        // Separate roster ranges, 78 to 83 and 100 to 105, keep the second round from finding
        // people of the first.
        const int base = afloat ? 100 : 78;
        for (int i = 0; i < 3; ++i) marine(base + i, 2, 842, 75); // in the cabin
        marine(base + 3, 2, 842, 53);                           // assigned, but in the launch bay
        // Craft 1 goes with code 884 and room 92, one above the 883 and 91 of craft 0.
        gamer->shuttles[0].carried_oc = 1;
        for (int i = 4; i < 6; ++i) marine(base + i, 2, 884, 92); // in the carried craft's cabin
        logged_calls().clear();
        said.clear();

        EXPECT_TRUE(player_eject(1));
        EXPECT_EQ(player_object, &fleet_records[FLEET_ON_FOOT]) << "the commander stepped out";
        EXPECT_EQ(fleet_records[FLEET_ON_FOOT].region, &region(PLANET));
        EXPECT_EQ(kills(), std::vector<std::string>{"Self Destruct"});
        int set_down = 0;
        for (int i = 0; i < 6; ++i) {
            DynamicObject* o = person_object(PLANET, base + i);
            if (i == 3) {
                EXPECT_EQ(o, nullptr) << "outside the cabin";
                // The marine in the launch bay keeps his code: being assigned to the shuttle is
                // not enough, he has to be in its cabin.
                EXPECT_EQ(gamer->crew_member(base + i)->location(), 842);
                continue;
            }
            ASSERT_NE(o, nullptr) << afloat << " " << i;
            ++set_down;
            EXPECT_EQ(crew_waypoint_map[base + i], 49);
            // One leader serves both cabins: the two from the carried craft follow the first
            // marine of the shuttle as well.
            EXPECT_EQ(o->escorted, i == 0 ? nullptr : person_object(PLANET, base));
        }
        // Three from the shuttle's cabin and two from the carried craft's.
        EXPECT_EQ(set_down, 5);
        region_remove_object(&region(PLANET), shuttle, 0);
        ShipRecord* commander = &fleet_records[FLEET_ON_FOOT];
        // The commander has to leave the region before the loop below, which deletes the people it
        // finds: his object is an entry of fleet_records and must not be deleted. He is released
        // and reset in place instead.
        region_remove_object(&region(PLANET), commander, 0);
        release_dynamic(commander, false);
        ship_record_reset(commander);
        player_object = nullptr;
        // Goes over the copied list, so unlinking and deleting do not disturb the walk. Each
        // object is taken out of the region before it is deleted, or the region would keep a
        // pointer to freed memory.
        for (DynamicObject* o : objects(PLANET, true)) region_remove_object(&region(PLANET), o, 0), delete o;
    }
}

} // namespace
