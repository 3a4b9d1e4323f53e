/*
 * Checks what a capture changes in the captured object and in the objects around it, how a craft
 * the player has taken becomes a fleet record, and which objects the player owns or may command.
 * Each fixture test sets up castes, links and records, calls the function under test, then reads
 * back fields, logged calls and spoken messages. The acquisition fixture builds on the capture
 * fixture and adds an asset list, craft definitions and a commander on foot. The tests work on
 * global state such as the definition table, fleet records, commander record and command switches,
 * so a changed global has to be put back before the next test.
 */
#include "combat_fixture.h"

#include "core/start_switches.h"
#include "crew/gamer.h"
#include "crew/record_image.h"
#include "data/asset_classes.h"
#include "dynamics/capture.h"
#include "dynamics/object_init.h"
#include "commands/order_request.h"
#include "core/vector3d.h"
#include "crew/fleet_command.h"
#include "support/said_messages.h"
#include "flight/docking.h"
#include "world/probes.h"

#include <utility>

namespace {

constexpr int OLD_SIDE = 0; // the captured object's caste
constexpr int NEW_SIDE = 7; // the captor's, hostile to caste 0 both ways
constexpr int NEUTRAL = 3;  // neither

// Gives each test two hostile castes and one plain craft definition; teardown resets the globals
// that the tests of this fixture and its subclass switch.
class Capture : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // Growing past the reserved size would move the definitions and leave those pointers
        // dangling, so a test that adds many definitions must stay within 64 entries in total.
        object_definitions.table.reserve(64); // objects keep pointers to their definitions
        // The relation is written in both index orders, so the two castes are hostile whichever
        // one asks; the 2 makes caste 7 friendly to itself.
        caste_relations[OLD_SIDE][NEW_SIDE] = caste_relations[NEW_SIDE][OLD_SIDE] = 5;
        caste_relations[NEW_SIDE][NEW_SIDE] = 2;
        craft = add_definition(22, 0, 0, "CRAFT.3D");
    }
    void TearDown() override
    {
        asset_list.Free();
        cheat_mode = 0;
        fleet_command_state = 0;
        CombatTest::TearDown();
    }

    // Spawns an object of the given caste. Definition 0 stands for the fixture's plain craft, so
    // index 0 itself cannot be asked for.
    DynamicObject* side(const char* name, int caste, int definition = 0)
    {
        DynamicObject* o = spawn(definition ? definition : craft, name);
        o->caste = static_cast<std::uint8_t>(caste);
        return o;
    }

    int craft = 0;
};

TEST_F(Capture, TheCapturedCarrierLetsItsCraftGo)
{
    // The flag sits on the shared definition, so all four objects spawned below have it and it
    // cannot explain a difference between them.
    object_definitions.table[static_cast<std::size_t>(craft)].flags |= 0x20; // fighter-like: may flee
    DynamicObject* c = side("Carrier", OLD_SIDE);
    DynamicObject* k = side("Boarder", NEW_SIDE);
    DynamicObject* escort = side("Escort", OLD_SIDE);
    DynamicObject* hunter = side("Hunter", OLD_SIDE);
    // The two craft differ in mission alone, so their different fates below must come from it.
    escort->mission = MISSION_ESCORT;
    hunter->mission = MISSION_SAD;
    escort->home = hunter->home = c;
    // The array the object already holds is freed before it is replaced, and the count must match
    // the new length. Slot 1 stays as constructed, to show that an empty slot is left alone.
    delete[] c->launch_slots;
    c->launch_slots = new LaunchSlot[3];
    c->n_launch_slots = 3;
    c->launch_slots[0].object = escort;
    c->launch_slots[0].state = 1;
    c->launch_slots[2].object = hunter;
    c->launch_slots[2].state = 1;
    game_clock_minutes = 5000;
    record_calls();
    capture_object(c, k);

    for (int i : {0, 2}) {
        EXPECT_EQ(c->launch_slots[i].object, nullptr);
        EXPECT_EQ(c->launch_slots[i].state, 4);
        // The timer is a point on the minutes clock, not a duration: captured at 5000, the slot is
        // due at 6800.
        EXPECT_EQ(c->launch_slots[i].timer, 5000 + 1800);
    }
    EXPECT_EQ(c->launch_slots[1].state, 0) << "an empty slot stays";
    EXPECT_EQ(escort->home, nullptr);
    EXPECT_EQ(hunter->home, nullptr);
    // Only the hunter leaves the region.
    EXPECT_EQ(hunter->mission, MISSION_LEAVE);
    EXPECT_NE(escort->mission, MISSION_LEAVE);
}

TEST_F(Capture, EveryObjectIsJudgedByTheSidesBeforeTheChange)
{
    DynamicObject* c = side("Prize", OLD_SIDE);
    DynamicObject* k = side("Boarder", NEW_SIDE);
    DynamicObject* enemy = side("Enemy", NEW_SIDE);    // hostile to c, not to k
    DynamicObject* friend_ = side("Friend", OLD_SIDE); // not hostile to c, hostile to k
    DynamicObject* bystander = side("Bystander", NEUTRAL);
    for (DynamicObject* o : {enemy, friend_, bystander}) {
        // Every link is aimed at the prize, so each one that is later cleared or kept shows up by
        // itself. The three objects differ only in caste, which makes the sides the sole cause of
        // the different outcomes.
        o->goal = o->target = o->home = o->escorted = o->dock_target = o->towed = o->towed_by = o->tow_target = c;
        o->leader = c;
        o->mission = MISSION_PATROL;
        relation_memory_add(o, c, false);
    }
    // These starting values all differ from the ones expected after the capture, so a field that
    // was left untouched would fail its check.
    c->effect_flags = 0x3F;
    c->disabled_flags = 1;
    c->condition_low = 30;
    relation_memory_add(c, enemy, true);
    record_calls();
    SaidMessages said;
    capture_object(c, k);

    // Everyone drops c as target and forgets it.
    for (DynamicObject* o : {enemy, friend_, bystander}) {
        EXPECT_EQ(o->target, nullptr) << o->display_name;
        EXPECT_EQ(o->relations, nullptr) << o->display_name;
    }
    // The former enemy stops steering to it; it keeps its other links.
    EXPECT_EQ(enemy->goal, nullptr);
    EXPECT_EQ(enemy->home, c);
    EXPECT_EQ(enemy->leader, c);
    // The former friend loses home, escort, dock and tow links and its leader, and hunts.
    EXPECT_EQ(friend_->goal, c);
    for (WorldObject* link : {friend_->home, friend_->escorted, friend_->dock_target, friend_->towed, friend_->towed_by,
                              friend_->tow_target, friend_->leader})
        EXPECT_EQ(link, nullptr);
    EXPECT_EQ(friend_->mission, MISSION_SAD);
    // The bystander keeps everything but the target.
    EXPECT_EQ(bystander->goal, c);
    EXPECT_EQ(bystander->home, c);
    EXPECT_EQ(bystander->mission, MISSION_PATROL);

    EXPECT_EQ(c->race, k->race);
    EXPECT_EQ(c->caste, NEW_SIDE);
    // From 0x3F the two lowest bits stay, 0x04 to 0x20 are cleared and 0x40 is added: 0x03 + 0x40
    // = 0x43.
    EXPECT_EQ(c->effect_flags, 0x43);
    EXPECT_EQ(c->disabled_flags, 0);
    EXPECT_EQ(c->condition_low, 100);
    EXPECT_EQ(c->relations, nullptr);
    EXPECT_EQ(c->capture_ms, 600000);
    // A hard stop, because the next check indexes the first message. The size of one also shows
    // that the capture speaks once, however many objects it touched.
    ASSERT_EQ(said.all().size(), 1u);
    EXPECT_NE(said.all()[0].line().find("Prize " + std::string(message_text("CAPTURED")) + " BEEP12.WAV 1500 15 0"),
              std::string::npos);
    // The expected text is looked up by key, so the check does not depend on the wording of the
    // message table.
    EXPECT_NE(std::string(probe_report_text).find(std::string(message_text("CAPTURED_BY")) + " "), std::string::npos)
        << probe_report_text;
}

// Input for the asset list parser. It names the models of the prize and the hauler but not OLD.3D,
// which leaves that craft without a class.
const char acquisition_classes[] = R"(
CLASS {
  ASSET { SHUTTLE, taken shuttle, Prize, PRIZE.3D, 0 }
}
CLASS {
  ASSET { TRANSPORT, taken freighter, Hauler, HAULER.3D, 0 }
}
)";

// The commander on foot (fleet slot 66) beside a kind-20 craft whose class the asset list knows; slot 32
// holds an earlier shuttle.
class Acquisition : public Capture {
  protected:
    void SetUp() override
    {
        Capture::SetUp();
        asset_list.Parse(acquisition_classes);
        prize_kind = add_definition(20, 0, 0, "PRIZE.3D");
        hauler_kind = add_definition(27, 0, 0, "HAULER.3D");
        // Same kind as the prize, but its model has no entry in the asset list; that alone
        // separates an acquirable craft from a refused one.
        old_kind = add_definition(20, 0, 0, "OLD.3D");
        person = add_definition(19, 0, 0, "PERSON.3D");
        player_object = &fleet_craft(FLEET_ON_FOOT, person, "Commander");
        // The career decides which kinds may be taken, so it is fixed here and changed by the
        // tests that need another.
        gamer->career = 0;
    }

    // A craft the player's person has just left.
    DynamicObject* prize(int definition, const char* name)
    {
        // Initialised first, then named and placed, and linked into the region last. The position
        // is distinctive so that a test can see the fleet record take over the craft's place.
        auto* o = new DynamicObject;
        init_dynamic(o, &region(0), definition, nullptr, false);
        set_name(o, name);
        o->position = Vector3d(500, 600, 0);
        region_add_object(&region(0), o, nullptr);
        return o;
    }

    int prize_kind = 0;
    int hauler_kind = 0;
    int old_kind = 0;
    int person = 0;
};

TEST_F(Acquisition, AKind20CraftReplacesTheShuttleOfSlot32)
{
    // Occupies the slot by hand. The old definition, x = -40 and the charge of 77 are markers that
    // let the earlier shuttle be recognised after it has been moved out of the record.
    ShipRecord& s = fleet_records[32];
    init_dynamic(&s, &region(0), old_kind, nullptr, false);
    s.fleet_slot = 32;
    s.state = SLOT_IN_USE;
    s.position = Vector3d(-40, 0, 0);
    region_add_object(&region(0), &s, nullptr);
    gamer->shuttles[15].charge = 77; // the earlier shuttle's record
    DynamicObject* p = prize(prize_kind, "Prize");
    record_calls();
    // Cleared first, so that finding the record here afterwards proves the acquisition set it.
    dock_candidate = nullptr;
    acquire_into_fleet(p);

    // The record keeps its address and slot number while its contents become those of the prize;
    // pointers to the slot therefore now mean the new craft.
    EXPECT_EQ(s.definition_index, prize_kind);
    EXPECT_EQ(s.fleet_slot, 32);
    EXPECT_EQ(s.state, SLOT_IN_USE);
    EXPECT_EQ(s.region, &region(0));
    EXPECT_EQ(s.asset, asset_by_model_name("prize.3d"));
    EXPECT_EQ(s.display_name, nullptr);
    EXPECT_EQ(s.position.x, 500.0);
    EXPECT_EQ(player_object->order_target, &s);
    EXPECT_EQ(calls("vanish_object").size(), 1u);
    EXPECT_EQ(dock_candidate, &s) << "the player asks to dock with the new craft";
    dock_candidate = nullptr;
    // A craft without a crew block of its own gets a new shuttle record, carrying nothing.
    EXPECT_EQ(gamer->shuttles[15].carried_drone, 99);
    EXPECT_EQ(gamer->shuttles[15].carried_oc, 99);

    // The earlier shuttle is a free, halted object with its record.
    DynamicObject* freed = nullptr;
    // The earlier shuttle lives on as a different object, so it has to be searched for. Its
    // definition identifies it, since the record in slot 32 now carries the prize's.
    for (DynamicObject* o = region(0).objects; o; o = next_dynamic(o))
        if (o->definition_index == old_kind) freed = o;
    ASSERT_NE(freed, nullptr);
    EXPECT_EQ(freed->fleet_slot, -1);
    EXPECT_EQ(freed->position.x, -40.0);
    EXPECT_EQ(freed->mission, MISSION_HOLD);
    EXPECT_EQ(freed->action, ACTION_HALT);
    // Block kind 1 marks a shuttle record. The charge is followed on its way: 77 in the
    // commander's record, written to the freed object's block, and read back from it below.
    ASSERT_EQ(freed->crew_block_kind, 1);
    ShuttleRecord kept;
    ByteReader in(freed->crew_block, ShuttleRecord::image_size);
    ASSERT_TRUE(read_record_image(in, kept));
    EXPECT_EQ(kept.charge, 77);
}

TEST_F(Acquisition, ACrewBlockOfAnotherKindCountsAsNone)
{
    DynamicObject* p = prize(prize_kind, "Prize");
    p->crew_block = new std::uint8_t[FighterRecord::image_size](); // a fighter's block on a shuttle
    p->crew_block_kind = 2;
    // A leftover value that must not survive when the record is initialised afresh.
    gamer->shuttles[15].charge = 5;
    acquire_into_fleet(p);
    EXPECT_EQ(fleet_records[32].definition_index, prize_kind);
    EXPECT_EQ(gamer->shuttles[15].carried_drone, 99) << "initialised, not read from the fighter block";
    EXPECT_NE(gamer->shuttles[15].charge, 5);

    // A block of the slot's kind is taken over.
    ShuttleRecord carried;
    // Initialised normally, then given 42 and 7, which differ from the 99 of a fresh record, so
    // the check can tell a copied block from a new one.
    carried.shuttle_bay_init(3);
    carried.charge = 42;
    carried.carried_drone = 7;
    ByteWriter out;
    write_record_image(out, carried);
    DynamicObject* q = prize(prize_kind, "Second");
    q->crew_block = new std::uint8_t[ShuttleRecord::image_size];
    std::memcpy(q->crew_block, out.buffer().data(), ShuttleRecord::image_size);
    q->crew_block_kind = 1;
    // Slot 32 still holds the first prize, so this acquisition also replaces an occupant.
    acquire_into_fleet(q);
    EXPECT_EQ(gamer->shuttles[15].charge, 42);
    EXPECT_EQ(gamer->shuttles[15].carried_drone, 7);
}

TEST_F(Acquisition, RefusedKindsAndCareers)
{
    // Kind 27 may be acquired by career 0 but has no acquisition slot; a class-less kind is refused too.
    DynamicObject* hauler = prize(hauler_kind, "Hauler");
    // Permission and a place to go are separate conditions: kind 27 passes this one, yet has slot
    // -1, so the acquisition below changes nothing.
    EXPECT_TRUE(can_acquire_into_fleet(hauler));
    DynamicObject* stranger = prize(old_kind, "Stranger");
    EXPECT_FALSE(can_acquire_into_fleet(stranger));
    record_calls();
    acquire_into_fleet(hauler);
    acquire_into_fleet(stranger);
    EXPECT_TRUE(calls("vanish_object").empty());
    EXPECT_EQ(fleet_records[48].state, SLOT_FREE);
    EXPECT_EQ(fleet_records[32].state, SLOT_FREE);

    // Career 9 takes only kind 20; the cheat switch opens its own list.
    DynamicObject* p = prize(prize_kind, "Prize");
    gamer->career = 9;
    EXPECT_FALSE(can_acquire_into_fleet(hauler));
    EXPECT_TRUE(can_acquire_into_fleet(p));
    // Career 10 is refused even kind 20. It stays in force below, so the two acceptances that
    // follow come from the cheat switch.
    gamer->career = 10;
    EXPECT_FALSE(can_acquire_into_fleet(p));
    cheat_mode = 1;
    EXPECT_TRUE(can_acquire_into_fleet(p));
    EXPECT_TRUE(can_acquire_into_fleet(hauler));
}

TEST(AcquisitionRules, SlotsAndCareers)
{
    // Pairs of object kind and fleet slot, where several kinds share a slot and -1 means the kind
    // has none.
    const std::pair<int, int> slots[] = {{19, 16}, {22, 16}, {20, 32}, {11, 48},
                                         {18, 48}, {33, 48}, {27, -1}, {12, -1}};
    for (const auto& [kind, slot] : slots) EXPECT_EQ(acquisition_slot(kind), slot) << kind;
    struct Case {
        int career;
        int kind;
        bool may;
    };
    // Careers do not simply widen one another: career 1 takes kind 19 but not 17, while career 2
    // takes 22 but not 19.
    const Case cases[] = {{0, 17, true},  {0, 11, false}, {1, 17, false}, {1, 19, true}, {2, 22, true},
                          {2, 19, false}, {5, 28, true},  {8, 22, false}, {9, 20, true}, {9, 14, false}};
    for (const Case& c : cases) EXPECT_EQ(career_may_acquire(c.career, c.kind), c.may) << c.career << " " << c.kind;
}

TEST_F(Capture, OwnershipAndCommand)
{
    const int drone_kind = add_definition(18, 0, 0, "MDRONE.3D");
    const int probe_kind = add_definition(12, 0, 0, "PROBE.3D");
    const int cruiser = add_definition(3, 0, 0, "CRUISER.3D");
    ShipRecord& ship = fleet_craft(FLEET_CAPITAL_SHIP, cruiser, "Ship");
    player_object = &ship;
    DynamicObject* fighter = side("Wingman", OLD_SIDE);
    // From here each object gets a different tie to the player: a fleet slot, a crew index, a
    // drone slot, a probe slot or a leader. Ally, Other and Stray get none and serve as the
    // counterexamples.
    fighter->fleet_slot = 3;
    DynamicObject* crew = side("Marine", OLD_SIDE);
    crew->crew_index = 12;
    DynamicObject* drone = side("Drone", OLD_SIDE, drone_kind);
    ship.drone_slots[4] = drone;
    DynamicObject* probe = side("Probe", OLD_SIDE, probe_kind);
    ship.probe_slots[2].probe = probe;
    DynamicObject* stray_probe = side("Stray", OLD_SIDE, probe_kind);
    DynamicObject* ally = side("Ally", OLD_SIDE);
    DynamicObject* other_side = side("Other", NEUTRAL);
    DynamicObject* follower = side("Follower", NEUTRAL);
    follower->leader = &ship;

    EXPECT_TRUE(is_player_asset(fighter));
    EXPECT_TRUE(is_player_asset(crew));
    // A drone in drone slot 4 is the commander record's drone 4; out of its slot, or without a commander
    // record, it is nobody's.
    ASSERT_NE(gamer, nullptr);
    EXPECT_EQ(vehicle_slot_name(drone), &gamer->drones[4]);
    EXPECT_TRUE(is_player_asset(drone));
    ship.drone_slots[4] = nullptr;
    EXPECT_EQ(vehicle_slot_name(drone), nullptr);
    EXPECT_FALSE(is_player_asset(drone));
    ship.drone_slots[4] = drone;
    // The commander is set aside for one check and put back at once, because later checks and the
    // teardown run with the record in place.
    Gamer* commander = std::exchange(gamer, nullptr);
    EXPECT_FALSE(is_player_asset(drone));
    gamer = commander;
    EXPECT_EQ(vehicle_slot_name(fighter), nullptr) << "not a drone";
    EXPECT_TRUE(is_probe_object(probe));
    EXPECT_TRUE(is_player_asset(probe));
    EXPECT_FALSE(is_probe_object(stray_probe));
    EXPECT_FALSE(is_player_asset(ally));

    // Fleet Command state 0, 1 (the player's race and caste), 2 (anyone of a commandable kind).
    struct Case {
        DynamicObject* object;
        bool state0;
        bool state1;
        bool state2;
    };
    // Follower and Other share a caste, so the leader link is what makes Follower commandable in
    // states 0 and 1. The stray probe is refused even in state 2, while the one in a probe slot is
    // accepted in all three.
    const Case cases[] = {
        {fighter, true, true, true}, {probe, true, true, true},        {follower, true, true, true},
        {ally, false, true, true},   {other_side, false, false, true}, {stray_probe, false, false, false},
    };
    for (int state : {0, 1, 2}) {
        fleet_command_state = state;
        for (const Case& c : cases)
            EXPECT_EQ(object_is_commandable(c.object), state == 0   ? c.state0
                                                       : state == 1 ? c.state1
                                                                    : c.state2)
                << c.object->display_name << " state " << state;
    }
    // A scripted object takes orders only while slaved.
    std::uint8_t script[1] = {0};
    // The state is still 2 from the loop, where Ally was accepted, so the refusal comes from the
    // script.
    ally->script = script;
    EXPECT_FALSE(object_is_commandable(ally));
    ally->slaved = 1;
    EXPECT_TRUE(object_is_commandable(ally));
    // The script is a local array and the slots belong to a fleet record, so these pointers are
    // cleared before the function and its objects go away.
    ally->script = nullptr;
    ship.drone_slots[4] = nullptr;
    ship.probe_slots[2].probe = nullptr;
}

} // namespace
