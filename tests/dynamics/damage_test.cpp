#include "combat_fixture.h"

#include "crew/craft_status.h"
#include "crew/crew_classes.h"
#include "data/asset_classes.h"
#include "dynamics/damage.h"
#include "dynamics/condition.h"
#include "support/said_messages.h"

namespace {

class Damage : public CombatTest {
  protected:
    void SetUp() override
    {
        CombatTest::SetUp();
        // Fighter-like (0x20): craft that break off and flee.
        shuttle_kind = add_definition(20, 0, 0x20); // condition from structure, engine and systems
        station_kind = add_definition(26, 0);
        person_kind = add_definition(5, 0);
        armoured_kind = add_definition(1, 0); // condition from the weapons rating; dies with its armour
        fighter_kind = add_definition(22, 0, 0x20);
    }

    DynamicObject* craft(const char* name, int shield, int armor, int rating = 100)
    {
        DynamicObject* o = spawn(shuttle_kind, name);
        o->shield = o->shield_max = shield;
        o->armor = o->armor_max = armor;
        for (std::uint8_t& r : o->ratings) r = static_cast<std::uint8_t>(rating);
        o->condition = o->condition_low = 100;
        o->mission = MISSION_STRIKE;
        return o;
    }

    static int rating_sum(const DynamicObject* o)
    {
        return o->ratings[0] + o->ratings[1] + o->ratings[2] + o->ratings[3];
    }

    int shuttle_kind = 0, station_kind = 0, person_kind = 0, armoured_kind = 0, fighter_kind = 0;
};

// The first draw after seeding the generator with 1.
int first_draw()
{
    game_srand(1);
    const int value = game_rand();
    game_srand(1);
    return value;
}

} // namespace

TEST_F(Damage, ShieldThenArmourAndSystemsSplit)
{
    struct Case {
        const char* what;
        int shield, armor, amount, bypass, invulnerable;
    };
    const Case cases[] = {
        {"hit below the shield", 100, 1000, 40, 0, 0},
        {"hit the shield takes whole", 40, 1000, 40, 0, 0},
        {"bypassed shield", 100, 1000, 40, 1, 0},
        {"armour 1000", 10, 1000, 90, 0, 0},
        {"armour 100, divisor 200", 0, 100, 90, 0, 0},
        {"armour 50, less than its share", 0, 50, 90, 0, 0},
        {"invulnerable", 30, 1000, 90, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicObject* o = craft("Hulk", c.shield, c.armor);
        o->invulnerable = static_cast<std::uint8_t>(c.invulnerable);
        const int draw = first_draw();

        damage_object(o, c.amount, nullptr, "test", c.bypass, 0);

        const int shield_share = c.bypass ? 0 : std::min(c.amount, c.shield);
        const int rest = c.amount - shield_share;
        EXPECT_EQ(o->shield, c.shield - shield_share);
        if (rest == 0) {
            // Nothing past the shield: nothing else changes and the generator is not drawn.
            EXPECT_EQ(game_rand(), draw);
            EXPECT_EQ(o->armor, c.armor);
            EXPECT_EQ(rating_sum(o), 400);
            continue;
        }
        if (c.invulnerable) {
            EXPECT_EQ(o->armor, c.armor);
            EXPECT_EQ(rating_sum(o), 400);
            continue;
        }
        const int systems = (draw % rest) * 200 / std::max(c.armor, 200);
        const int armour = std::min(rest - systems, c.armor);
        EXPECT_EQ(o->armor, c.armor - armour);
        EXPECT_EQ(400 - rating_sum(o), rest - armour);
        EXPECT_EQ(c.armor - o->armor + 400 - rating_sum(o), rest);
        EXPECT_TRUE(o->IsActive());
    }
}

TEST_F(Damage, KilledWhenTheRatingItsKindDependsOnIsGone)
{
    // A shuttle's condition counts the systems rating; a kind-1 object lives on its armour.
    DynamicObject* no_systems = craft("NoSystems", 0, 1000);
    no_systems->systems_rating = 0;
    DynamicObject* no_engine = craft("NoEngine", 0, 1000);
    no_engine->engine_rating = 0;
    DynamicObject* armoured = spawn(armoured_kind, "Armoured");
    armoured->armor = 1;
    for (std::uint8_t& r : armoured->ratings) r = 100;
    DynamicObject* bare = craft("Bare", 0, 0, 0);

    for (DynamicObject* o : {no_systems, no_engine, armoured}) damage_object(o, 5, nullptr, "test", 1, 0);
    damage_object(bare, 5, nullptr, "test", 1, 0);

    EXPECT_FALSE(no_systems->IsActive());
    EXPECT_TRUE(no_engine->IsActive());
    EXPECT_FALSE(armoured->IsActive()); // its armour reached 0
    EXPECT_FALSE(bare->IsActive());     // nothing left to take the hit
    EXPECT_EQ(armoured->armor, 0);
}

TEST_F(Damage, APersonLosesHealthAndDiesAtNone)
{
    DynamicObject* p = spawn(person_kind, "Trooper");
    p->armor = 0;
    p->health = 30;
    damage_object(p, 20, nullptr, "laser", 1, 0);
    EXPECT_EQ(p->health, 10);
    EXPECT_EQ(p->condition, 10);
    EXPECT_TRUE(p->IsActive());
    damage_object(p, 20, nullptr, "laser", 1, 0);
    EXPECT_EQ(p->health, 0);
    EXPECT_FALSE(p->IsActive());
}

TEST_F(Damage, RetreatBelow35Or25WithTheHomeNear)
{
    struct Case {
        int condition;
        bool home_near;
        bool breaks_off;
    };
    const Case cases[] = {{35, false, false}, {34, false, true}, {30, true, false}, {24, true, true}};
    for (const Case& c : cases) {
        record_calls();
        DynamicObject* o = craft("Runner", 100, 1000, c.condition);
        DynamicObject* home = spawn(station_kind, "Home", c.home_near ? 0 : 1);
        o->home = home;
        damage_object(o, 1, nullptr, "test", 0, 0); // the shield takes it; the condition is taken anew
        EXPECT_EQ(o->condition_low, c.condition);
        // Breaking off sends it home.
        EXPECT_EQ(o->dock_target == home, c.breaks_off) << c.condition << (c.home_near ? " near" : " far");
    }
}

TEST_F(Damage, DisabledAt15AndStationsInDistressAt25)
{
    DynamicObject* at15 = craft("Fifteen", 100, 1000, 15);
    DynamicObject* at20 = craft("Twenty", 100, 1000, 20);
    DynamicObject* station = spawn(station_kind, "Station");
    station->shield = 100;
    for (std::uint8_t& r : station->ratings) r = 20;
    station->condition = station->condition_low = 100;
    // Watchers of any object's hit (recalling the craft of launcher id 28) and of its condition band 50.
    watch_with_trigger(spawn(fighter_kind, "HitWatcher"), 28, id_bytes(4097), {122, 28, 0});
    DynamicObject* band_watcher = spawn(fighter_kind, "BandWatcher");
    watch_with_trigger(band_watcher, 23, id_bytes(4097, {50}));
    DynamicObject* recalled = spawn(fighter_kind, "Recalled");
    recalled->launcher_id = 28;
    for (DynamicObject* o : {at15, at20, station}) damage_object(o, 1, nullptr, "test", 0, 0);

    EXPECT_EQ(at15->disabled, 1);
    EXPECT_EQ(at15->disabled_flags, 1);
    EXPECT_EQ(at15->disabled_timer_ms, DISABLED_TIMER_MS);
    // The craft of launcher id 28 is recalled and the band watcher flees: both make for the station.
    EXPECT_EQ(recalled->dock_target, station);
    EXPECT_EQ(band_watcher->dock_target, station);

    EXPECT_EQ(at20->disabled, 0);
    EXPECT_EQ(at20->disabled_flags, 0);
    EXPECT_EQ(at20->disabled_timer_ms, 0);

    EXPECT_EQ(station->disabled, 0);
    EXPECT_EQ(station->disabled_flags, 1);
    EXPECT_EQ(station->disabled_timer_ms, DISABLED_TIMER_MS);
}

TEST_F(Damage, OneUnderAttackReportAndGrudgesWithoutReport)
{
    DynamicObject* o = craft("Victim", 1000, 1000);
    DynamicObject* enemy = spawn(fighter_kind, "Raider");
    o->script_id = 2101;
    watch_with_trigger(enemy, 22, id_bytes(2101)); // the victim is first attacked
    relation_memory_add(o, enemy, true);
    damage_object(o, 10, enemy, "laser", 0, 0);
    damage_object(o, 10, enemy, "laser", 0, 0);
    EXPECT_EQ(o->attack_count, 2);
    EXPECT_EQ(enemy->mission, MISSION_LEAVE) << "its trigger made it flee";
    EXPECT_STREQ(probe_report_text, "MUL/MIL Victim is under attack by MUL/MIL Raider");

    // The player hits a friend: the friend remembers the damage but reports nothing.
    ShipRecord& player = fleet_craft(1, fighter_kind, "Player");
    player_object = &player;
    DynamicObject* friend_craft = craft("Friend", 1000, 1000);
    damage_object(friend_craft, 7, &player, "laser", 0, 0);
    damage_object(friend_craft, 5, &player, "laser", 0, 0);
    ASSERT_NE(friend_craft->relations, nullptr);
    EXPECT_EQ(friend_craft->relations->object, &player);
    EXPECT_EQ(friend_craft->relations->damage, 12);
    EXPECT_EQ(friend_craft->relations->grudge, 0);
    EXPECT_EQ(friend_craft->attack_count, 0);
}

TEST_F(Damage, ARoundCreditsItsFirerOnlyForMissilesAndMines)
{
    const int missile = add_definition(0, 0, 0x4000);
    const int gun_round = add_definition(0, 0);
    DynamicObject* firer = spawn(fighter_kind, "Firer");
    DynamicObject* o = craft("Target", 0, 1000);
    relation_memory_add(o, firer, true);
    MovingObject* round = shot(gun_round, Vector3d());
    round->home = firer;
    damage_object(o, 1, round, "fragment", 0, 0);
    EXPECT_EQ(o->attack_count, 0);
    MovingObject* rocket = shot(missile, Vector3d());
    rocket->home = firer;
    damage_object(o, 1, rocket, "weapon", 0, 0);
    EXPECT_EQ(o->attack_count, 1);
}

TEST_F(Damage, DronesTakeHitsThroughTheCommanderRecord)
{
    DynamicObject* drone = craft("Drone", 0, 100);
    fleet_records[FLEET_CAPITAL_SHIP].drone_slots[3] = drone;

    gamer->drones[3].state = 3; // lost: the hit is ignored
    gamer->drones[3].condition = 100;
    damage_object(drone, 50, nullptr, "laser", 0, 0);
    EXPECT_EQ(gamer->drones[3].condition, 100);
    EXPECT_EQ(gamer->drones[3].state, 3);

    gamer->drones[3].state = 10;
    damage_object(drone, 50, nullptr, "laser", 0, 0);
    EXPECT_EQ(gamer->drones[3].condition, 50); // drone 3 took the whole 50
    EXPECT_EQ(gamer->drones[3].state, 10);
    EXPECT_TRUE(drone->IsActive());
    EXPECT_EQ(drone->armor, 100); // nothing else happens to a drone
    EXPECT_EQ(fleet_records[FLEET_CAPITAL_SHIP].drone_slots[3], drone);
}

TEST_F(Damage, FleetCraftShareTheirHitsWithTheCommanderRecord)
{
    struct Case {
        int slot;
        int armour_percent;
        int armour_system;
        bool shakes;
    };
    const Case cases[] = {
        {0, 30, 63, true},  // the capital ship
        {5, 25, 15, true},  // fighter 4
        {20, 25, 11, false}, // shuttle 3
        {40, 10, 13, false}, // other craft 7
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        record_calls();
        ShipRecord& r = fleet_craft(c.slot, shuttle_kind, "Craft");
        r.shield = 20;
        r.armor = r.armor_max = 1000;
        // The craft's systems average 70: its armour system whole, the one before it at 40, the rest at 70.
        ShipSystem* systems = c.slot == 0    ? gamer->systems
                              : c.slot <= 16 ? gamer->fighters[c.slot - 1].systems
                              : c.slot <= 32 ? gamer->shuttles[c.slot - 17].systems
                                             : gamer->other_craft[c.slot - 33].systems;
        const int count = c.slot == 0 ? CAPITAL_SYSTEM_COUNT : c.slot <= 16 ? 16 : c.slot <= 32 ? 12 : 14;
        for (int n = 0; n < count; ++n) systems[n].condition = 70;
        systems[c.armour_system].condition = 100;
        systems[c.armour_system - 1].condition = 40;
        std::fill(std::begin(r.view_shake), std::end(r.view_shake), std::int8_t(-1));
        std::vector<int> before;
        for (int n = 0; n < count; ++n) before.push_back(systems[n].condition);

        damage_object(&r, 120, nullptr, "laser", 0, 0);

        const int armour = 100 * c.armour_percent / 100;
        EXPECT_EQ(r.shield, 0);
        EXPECT_EQ(r.armor, 1000 - armour);
        // The armour system follows the armour: from 100 % to the armour percent now; the rest of the hit
        // strikes one system of the commander's record, and no other system changes.
        const int behind = 100 - (1000 - armour) * 100 / 1000;
        ASSERT_GE(r.last_hit_system, 0);
        for (int n = 0; n < count; ++n) {
            int expected = before[n];
            if (n == c.armour_system) expected = std::max(expected - behind, 0);
            if (n == r.last_hit_system) expected = std::max(expected - (100 - armour), 0);
            EXPECT_EQ(systems[n].condition, expected) << "system " << n;
        }
        EXPECT_EQ(r.hit_highlight_ms, 500);
        // The condition is the mean of the craft's systems after the hit, which the hit did not raise.
        EXPECT_EQ(r.condition, craft_system_condition(&r));
        EXPECT_LE(r.condition, 70);
        EXPECT_EQ(r.condition_low, r.condition);
        // The view shakes by up to the 100 points that passed the shield.
        for (std::int8_t v : r.view_shake) EXPECT_EQ(v >= 0 && v <= 100, c.shakes) << int(v);
        EXPECT_TRUE(r.IsActive());
        region_remove_object(&region(0), &r, 0);
    }

    // The commander on foot: 90 % to armour, the rest off the life factor.
    ShipRecord& person = fleet_craft(FLEET_ON_FOOT, person_kind, "Commander");
    person.crew_index = 0;
    person.armor = 9;
    gamer->officers[0] = std::make_unique<AlterEgo>();
    CrewMember& commander = *gamer->officers[0];
    commander.life = 60;
    damage_object(&person, 20, nullptr, "laser", 1, 0);
    EXPECT_EQ(person.armor, 0);
    EXPECT_EQ(commander.life, 49);
    EXPECT_EQ(person.condition, 49);
    EXPECT_TRUE(person.IsActive());
    damage_object(&person, 70, nullptr, "laser", 1, 0);
    EXPECT_FALSE(person.IsActive()); // more than its life factor
}

namespace {

// A marine of shuttle 4's crew (code 842 + 3) with the life factor given.
void shuttle_crew(int life)
{
    auto marine = std::make_unique<InfantryMarine>();
    marine->location_code = 845;
    marine->life = static_cast<std::int8_t>(life);
    gamer->marines[0] = std::move(marine);
}

} // namespace

TEST_F(Damage, FleetCraftDestroyedRules)
{
    struct Case {
        const char* what;
        int slot;
        void (*arrange)();
        bool destroyed;
    };
    const Case cases[] = {
        {"armour system gone", 5, [] { gamer->fighters[4].systems[15].condition = 0; }, true},
        {"crew dead", 20, [] { shuttle_crew(0); }, true},
        {"crew alive", 20, [] { shuttle_crew(40); }, false},
        {"fighter lost", 5, [] { gamer->fighters[4].state = 3; }, true},
        {"shuttle lost", 20, [] { gamer->shuttles[3].state = 3; }, true},
        {"capital ship crew", 0, [] { shuttle_crew(0); }, false},
        {"capital ship armour", 0, [] { gamer->systems[63].condition = 0; }, true},
        {"intact", 40, [] {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        record_calls();
        gamer->marines[0].reset();
        gamer->fighters[4].systems[15].condition = 100;
        gamer->fighters[4].state = gamer->shuttles[3].state = 10;
        gamer->systems[63].condition = 100;
        ShipRecord& r = fleet_craft(c.slot, shuttle_kind, "Craft");
        r.life_state = LIFE_ACTIVE;
        c.arrange();
        damage_object(&r, 1, nullptr, "laser", 1, 0);
        EXPECT_EQ(!r.IsActive(), c.destroyed);
        if (c.slot == 20 && gamer->shuttles[3].state == 3) {
            EXPECT_EQ(r.slot_state, SLOT_FREE); // a lost shuttle's record is set free
        }
        region_remove_object(&region(0), &r, 0);
    }
    gamer->marines[0].reset();
}

TEST_F(Damage, TheRandomSystemIsOneTheClassHas)
{
    AssetClass only_hull;
    for (int n = 0; n < 15; ++n) only_hull.excluded_systems.push_back(n);
    AssetClass nothing;
    for (int n = 0; n < 16; ++n) nothing.excluded_systems.push_back(n);

    ShipRecord& r = fleet_craft(2, fighter_kind, "Fighter");
    r.asset = &only_hull;
    damage_object(&r, 40, nullptr, "laser", 1, 0);
    EXPECT_EQ(r.last_hit_system, 15);

    r.asset = &nothing;
    r.last_hit_system = -1;
    std::vector<int> before;
    for (const ShipSystem& s : gamer->fighters[1].systems) before.push_back(s.condition);
    damage_object(&r, 40, nullptr, "laser", 1, 0);
    EXPECT_EQ(r.last_hit_system, -1);
    std::vector<int> after;
    for (const ShipSystem& s : gamer->fighters[1].systems) after.push_back(s.condition);
    EXPECT_EQ(after, before); // no system of fighter 1's record was struck
    r.asset = nullptr;
}

// The capital ship's record carries no class of its own in play: its class is the commander's.
TEST_F(Damage, AHitOnTheCapitalShipStrikesOnlySystemsOfItsClass)
{
    AssetClass ship_class;
    const int kept[] = {3, 17, 40};
    for (int n = 0; n < CAPITAL_SYSTEM_COUNT; ++n)
        if (std::find(std::begin(kept), std::end(kept), n) == std::end(kept)) ship_class.excluded_systems.push_back(n);
    gamer->asset_cache = &ship_class;
    ShipRecord& r = fleet_craft(FLEET_CAPITAL_SHIP, shuttle_kind, "Capital");
    ASSERT_EQ(r.asset, nullptr);
    for (unsigned seed : {1u, 2u, 7u, 99u, 1234u, 40000u, 123457u, 9999991u}) {
        SCOPED_TRACE(seed);
        game_srand(seed);
        r.shield = 0;
        r.armor = r.armor_max = 100000;
        r.last_hit_system = -1;
        damage_object(&r, 60, nullptr, "laser", 1, 0);
        EXPECT_NE(std::find(std::begin(kept), std::end(kept), r.last_hit_system), std::end(kept)) << r.last_hit_system;
    }
    gamer->asset_cache = nullptr;
}

TEST_F(Damage, VoicesOfThePlayersCraft)
{
    ShipRecord& r = fleet_craft(3, fighter_kind, "Player");
    player_object = &r;
    seat_fighter_pilot(0, 2); // the pilot of fighter 3
    SaidMessages said;
    r.shield = 0;
    r.shield_max = 40;
    r.condition = 60;
    // The armour system fell from 30 to 20, the condition from 90, the shield from 10 to none.
    damage_voice_report(&r, 30, 90, 10, 20);
    EXPECT_EQ(calls("sound_queue_delayed"),
              (std::vector<std::string>{"sound_queue_delayed - - 10000 JXV18.WAV", "sound_queue_delayed - - 2000 JXV4.WAV",
                                        "sound_queue_delayed - - 10000 JXV20.WAV"}));
    record_calls();
    damage_voice_report(&r, 25, 60, 0, 24); // 25 to 24 is a fall below 25; nothing else fell
    EXPECT_EQ(calls("sound_queue_delayed"), std::vector<std::string>{"sound_queue_delayed - - 10000 JXV18.WAV"});
    record_calls();
    damage_voice_report(&r, 24, 60, 0, 10);
    EXPECT_TRUE(calls("sound_queue_delayed").empty());

    // A hit on the player's craft in space flashes the screen; its pilot reports critical systems.
    r.shield = 10;
    r.condition = r.condition_low = 90;
    for (ShipSystem& system : gamer->fighters[2].systems) system.condition = 30;
    screen_flash_ms = 0;
    damage_object(&r, 30, nullptr, "laser", 0, 0);
    EXPECT_EQ(screen_flash_ms, 500); // a red flash
    EXPECT_EQ(screen_flash_colour, 0xFF0000FFu);
    EXPECT_EQ(said.lines(), std::vector<std::string>{"9 Critical systems damaged! JXV02ASC.WAV 500 15 0"});
    EXPECT_EQ(r.shield_level, 0);

    // Another craft says nothing, but its shield display follows the shield.
    record_calls();
    said.clear();
    ShipRecord& wing = fleet_craft(4, fighter_kind, "Wingman");
    wing.shield = wing.shield_max = 40;
    screen_flash_ms = 0;
    damage_object(&wing, 10, nullptr, "laser", 0, 0);
    EXPECT_TRUE(calls("sound_queue_delayed").empty());
    EXPECT_TRUE(said.all().empty());
    EXPECT_EQ(screen_flash_ms, 0);
    screen_flash_colour = 0;
    EXPECT_EQ(wing.shield_level, 30 * 50000 / 40);
}

TEST_F(Damage, StaticObjectsLoseHitPoints)
{
    auto* statue = new WorldObject;
    statue->flags = OBJECT_WORLD;
    statue->hit_points = 10;
    damage_world_object(statue, 4, nullptr, "laser", 0, 0);
    EXPECT_EQ(statue->hit_points, 6);
    EXPECT_TRUE(statue->IsActive());
    damage_world_object(statue, 7, nullptr, "laser", 0, 0);
    EXPECT_EQ(statue->hit_points, 0);
    EXPECT_FALSE(statue->IsActive());
    damage_world_object(statue, 7, nullptr, "laser", 0, 0); // a dying object takes nothing more
    EXPECT_EQ(statue->hit_points, 0);
    delete statue;
}

TEST_F(Damage, ConditionFromTheRatingsOfTheKind)
{
    DynamicObject* o = spawn(station_kind, "Station"); // all four ratings
    o->structure_rating = 10;
    o->weapons_rating = 20;
    o->engine_rating = 30;
    o->systems_rating = 43;
    o->condition_low = 100;
    update_condition(o);
    EXPECT_EQ(o->condition, 103 / 4);
    EXPECT_EQ(o->condition_low, 103 / 4);

    DynamicObject* k1 = spawn(armoured_kind, "Kind1");
    k1->weapons_rating = 66;
    k1->structure_rating = 1;
    k1->capture_ms = 1000; // a captured object's lowest condition stays
    k1->condition_low = 90;
    update_condition(k1);
    EXPECT_EQ(k1->condition, 66);
    EXPECT_EQ(k1->condition_low, 90);
}
