// The radar contact list over small regions: which objects each radar setting admits, the fleet list's
// order and colours, a full list, the scan ranges, the colour rules and the entries kept up to date.
#include "world/world_fixture.h"

#include "commands/tacops.h"
#include "core/start_switches.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/alliance.h"
#include "hud/contact_list.h"
#include "hud/view_state.h"
#include "core/vector3d.h"
#include "onfoot/person_actions.h"

#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

// These index caste_relations. SetUp pairs caste 0 with the friend at 2 and with the foe at 5; the
// neutral caste's entries stay at 0 after the memset.
constexpr int FRIEND_CASTE = 1;
constexpr int FOE_CASTE = 2;
constexpr int NEUTRAL_CASTE = 3;

// Fixture for the contact list tests. It puts the list's global state into a known condition,
// gives the player a craft, and offers helpers that place objects by category word and rebuild the
// list. A test changes a mode, filter or object and then reads contact_list, contact_count and the
// objects' contact_index.
class ContactList : public WorldTest {
  protected:
    // The base fixture is set up first, since the region, fleet and definitions used below come
    // from it. The null contact_list_region makes a test's first build count as a change of
    // region.
    void SetUp() override
    {
        WorldTest::SetUp();
        contact_list_init();
        contact_list_region = nullptr;
        command_view_region = nullptr;
        view_mode = 0;
        cheat_mode = 0;
        // The relation table is global, so it is copied before being cleared and TearDown copies
        // it back. Swapping these two lines would save zeros and leave the table wiped for later
        // tests.
        std::memcpy(saved_castes_, caste_relations, sizeof saved_castes_);
        std::memset(caste_relations, 0, sizeof caste_relations);
        // Both orders of the pair are written, so a lookup gives the same answer whichever caste
        // comes first.
        caste_relations[0][FRIEND_CASTE] = caste_relations[FRIEND_CASTE][0] = 2;
        caste_relations[0][FOE_CASTE] = caste_relations[FOE_CASTE][0] = 5;
        craft_kind = add_definition(22, 0);
        person_kind = add_definition(5, 0);
        // The player flies a fighter in region 0, radar mode 2 (long range) with the reset filter.
        player = &fleet(1);
        player->region = &region(0);
        player->radar_mode = 2;
        // The mode has to be set before this call, because the sync derives the filter's range
        // bits from it: mode 2 gives 0x1000.
        radar_filter_sync(player);
        player_object = player;
    }

    void TearDown() override
    {
        // Covers regions 0 to 2, the ones these tests use. ColourRules points a region at an array
        // on its own stack, so that pointer must be gone before the region is used again.
        for (int i = 0; i < 3; ++i) {
            region(i).contents = nullptr;
            region(i).content_count = 0;
        }
        player_object = nullptr;
        contact_list_free();
        command_view_region = nullptr;
        view_mode = 0;
        cheat_mode = 0;
        // 0x7F7FFD is the class and relation mask 0x63fd, the three range bits 0x1C00 and the
        // fleet bits 0x7F0000 added together.
        tacops_object_filter = 0x7F7FFD;
        std::memcpy(caste_relations, saved_castes_, sizeof saved_castes_);
        WorldTest::TearDown();
    }

    // A definition with that radar category word, made once: objects keep pointers into the table.
    int kind_with(unsigned category, int kind = 22)
    {
        // The kind is part of the key because one category word can serve two kinds: 0x1020 as a
        // craft (22) and 0x1020 as a person (5) need separate definitions.
        const auto key = std::make_pair(category, kind);
        if (const auto found = kinds_.find(key); found != kinds_.end()) return found->second;
        // Growing the vector would move its elements and break pointers held by placed objects.
        // With room for 64, adding definitions leaves them where they are up to that number;
        // repeating the call at that capacity does nothing.
        object_definitions.table.reserve(64);
        const int index = add_definition(kind, 0);
        object_definitions.names[static_cast<size_t>(index)].name_flags = static_cast<std::int32_t>(category);
        kinds_[key] = index;
        return index;
    }

    // An object of the category in the region at distance x from the origin.
    DynamicObject* place(unsigned category, int caste = NEUTRAL_CASTE, double x = 100, int r = 0, int kind = 22)
    {
        DynamicObject* o = new_object(kind_with(category, kind));
        o->caste = static_cast<std::uint8_t>(caste);
        o->position = Vector3d(x, 0, 0);
        region_add_object(&region(r), o, nullptr);
        return o;
    }

    // Builds afresh and tells whether the object made it into the list.
    bool listed(const WorldObject* o)
    {
        // A count of -1 marks the list as out of date. Without it a build for the same region may
        // keep the old entries, as AFullListKeepsRegionOrderAndCountsAsCurrent shows, and a
        // changed filter or object would go unnoticed.
        contact_count = -1;
        // The region comes from player_object, not from player, so the helper also works while a
        // test has put another ship in that place.
        build_contact_list(player_object->region);
        for (int i = 0; i < contact_count; ++i)
            if (contact_list[i].object == o) return true;
        return false;
    }

    // Listed while the player flies the capital ship with a working cloak detector: its item, power,
    // and the engineers and tactical officer on station.
    bool listed_with_detector(const WorldObject* o)
    {
        // A crew member whose constructor sets what the detector check needs: present, on station
        // and with an ability of 80.
        struct Officer : CrewMember {
            explicit Officer(int roster)
            {
                roster_index_ = static_cast<std::int16_t>(roster);
                state = CREW_PRESENT;
                location_code = LOCATION_ON_STATION;
                ability = 80;
            }
            std::int16_t rest_place(std::int16_t) override { return -1; }
        };
        Gamer* const saved = gamer;
        auto commander = std::make_unique<Gamer>();
        // The global borrows the pointer while commander keeps ownership. It must be restored
        // before the function returns, when the commander and its officers are destroyed.
        gamer = commander.get();
        gamer->stock[437] = 1;
        gamer->power[19] = 100; // no class: every consumer shares slot 19
        gamer->systems[20].condition = 100;
        for (int roster : {1, 7, 8}) gamer->officers[roster] = std::make_unique<Officer>(roster);
        ShipRecord& capital = fleet(FLEET_CAPITAL_SHIP);
        capital.fleet_slot = FLEET_CAPITAL_SHIP;
        capital.region = player->region;
        capital.radar_mode = player->radar_mode;
        // The filter is copied without a sync, so a filter chosen by the calling test reaches the
        // capital ship unchanged.
        capital.radar_filter = player->radar_filter;
        player_object = &capital;
        const bool result = listed(o);
        player_object = player;
        // Resets the whole record, including its region, so the capital ship does not turn up as a
        // fleet contact in later builds.
        capital = ShipRecord();
        gamer = saved;
        return result;
    }

    // Colours in list order, so one comparison checks the number of entries, their order and their
    // colours.
    std::vector<int> colours() const
    {
        std::vector<int> out;
        for (int i = 0; i < contact_count; ++i) out.push_back(contact_list[i].colour);
        return out;
    }

    ShipRecord* player = nullptr;
    int craft_kind = 0;
    int person_kind = 0;

  private:
    // The test framework makes a new fixture object for each test, so this cache starts empty and
    // its indexes do not outlive the definitions they refer to.
    std::map<std::pair<unsigned, int>, int> kinds_;
    std::uint8_t saved_castes_[CASTE_COUNT][CASTE_COUNT] = {};
};

} // namespace

// Checks that the sync replaces the range bits and leaves the rest of the filter alone. Mode 4 on
// the capital ship, fleet(0), is turned into mode 2, while the fighter keeps it.
TEST_F(ContactList, FilterSyncSetsTheRangeBitsOfTheMode)
{
    const struct {
        int mode;
        bool capital;
        int mode_after;
        unsigned range;
    } cases[] = {
        {0, false, 0, 0x800}, {1, false, 1, 0x400}, {2, false, 2, 0x1000}, {3, false, 3, 0x1C00},
        {4, false, 4, 0x400}, {5, false, 5, 0x400}, {4, true, 2, 0x1000},  {3, true, 3, 0x1C00},
    };
    for (const auto& c : cases) {
        ShipRecord& r = fleet(c.capital ? 0 : 1);
        r.radar_mode = static_cast<std::uint8_t>(c.mode);
        // All three range bits start out set, so the test also sees the sync clear the unwanted
        // ones. For mode 1, 0x7ffd becomes 0x67fd: 0x800 and 0x1000 go and 0x400 stays.
        r.radar_filter = 0x63fd | 0x1C00;
        r.target_hold = 1;
        radar_filter_sync(&r);
        EXPECT_EQ(r.radar_mode, c.mode_after) << c.mode << " " << c.capital;
        EXPECT_EQ(static_cast<unsigned>(r.radar_filter), 0x63fdu | c.range) << c.mode << " " << c.capital;
        // Mode 3 clears the target hold; the other modes tried leave it at 1.
        EXPECT_EQ(r.target_hold, c.mode == 3 ? 0 : 1) << c.mode;
    }
}

// Each row changes one condition for admission. A category needs a range bit and a class bit that
// the filter also has: 0x1020 passes 0x73fd through 0x1000 and 0x20, while 0x0820 fails on its
// range bit 0x800. A category with 0x200 is judged by that bit even if 0x100 is set too.
TEST_F(ContactList, AdmissionByCategoryRelationLifeAndCloak)
{
    // Long range (mode 2) with the reset filter unless a case says otherwise.
    const struct {
        const char* what;
        unsigned category;
        int caste;
        int filter; // 0: the reset filter with the mode's range bit
        // The limit lies between 29, still listed, and 30, which is not. LIFE_DEAD is listed and
        // LIFE_WRECK is not.
        int life;
        bool cloaked;
        bool hidden;
        bool listed;
    } cases[] = {
        {"long-range craft", 0x1020, NEUTRAL_CASTE, 0, LIFE_ACTIVE, false, false, true},
        {"medium-range craft", 0x0820, NEUTRAL_CASTE, 0, LIFE_ACTIVE, false, false, false},
        {"every range (0x2)", 0x0022, NEUTRAL_CASTE, 0, LIFE_ACTIVE, false, false, true},
        {"no category", 0, NEUTRAL_CASTE, 0, LIFE_ACTIVE, false, false, false},
        {"class outside 0x63fd", 0x1002, NEUTRAL_CASTE, 0, LIFE_ACTIVE, false, false, false},
        {"missile under emissions only", 0x1300, NEUTRAL_CASTE, 0x1000 | 0x100 | 0x6000, LIFE_ACTIVE, false, false,
         false},
        {"missile under missiles", 0x1300, NEUTRAL_CASTE, 0x1000 | 0x200 | 0x6000, LIFE_ACTIVE, false, false, true},
        {"emitter under emissions", 0x1100, NEUTRAL_CASTE, 0x1000 | 0x100 | 0x6000, LIFE_ACTIVE, false, false, true},
        {"friendly without 0x4000", 0x1020, FRIEND_CASTE, 0x1000 | 0x23fd, LIFE_ACTIVE, false, false, false},
        {"friendly with 0x4000", 0x1020, FRIEND_CASTE, 0x1000 | 0x43fd, LIFE_ACTIVE, false, false, true},
        {"hostile without 0x2000", 0x1020, FOE_CASTE, 0x1000 | 0x43fd, LIFE_ACTIVE, false, false, false},
        {"hostile with 0x2000", 0x1020, FOE_CASTE, 0x1000 | 0x23fd, LIFE_ACTIVE, false, false, true},
        {"dead awaiting removal", 0x1020, NEUTRAL_CASTE, 0, LIFE_DEAD, false, false, true},
        {"life 29", 0x1020, NEUTRAL_CASTE, 0, 29, false, false, true},
        {"life 30", 0x1020, NEUTRAL_CASTE, 0, 30, false, false, false},
        {"life 125", 0x1020, NEUTRAL_CASTE, 0, 125, false, false, false},
        {"wreck", 0x1020, NEUTRAL_CASTE, 0, LIFE_WRECK, false, false, false},
        {"cloaked", 0x1020, NEUTRAL_CASTE, 0, LIFE_ACTIVE, true, false, false},
        {"radar hidden", 0x1020, NEUTRAL_CASTE, 0, LIFE_ACTIVE, false, true, false},
    };
    for (const auto& c : cases) {
        player->radar_filter = c.filter ? c.filter : 0x63fd | 0x1000;
        DynamicObject* o = place(c.category, c.caste);
        o->life_state = static_cast<std::int8_t>(c.life);
        o->cloak_state = c.cloaked ? 2 : 0;
        o->set_effect_flag(DynamicObject::EFFECT_RADAR_HIDDEN, c.hidden);
        EXPECT_EQ(listed(o), c.listed) << c.what;
        // The object is the sole one in the region, so a listed one gets index 0. An index of -1
        // means it has no entry.
        EXPECT_EQ(o->contact_index, c.listed ? 0 : -1) << c.what;
        // The same object that was just refused must now be admitted, which shows that the cloak
        // or the hidden flag was the sole obstacle.
        if (c.cloaked || c.hidden) {
            EXPECT_TRUE(listed_with_detector(o)) << c.what << " with the cloak detector";
        }
        // The object has to leave the region before it is deleted, or the next case's build would
        // walk over a dangling pointer.
        region_remove_object(&region(0), o, 1);
        delete o;
    }
}

// Mode 4 picks hostile persons and mode 5 the others. The sync gives both modes range bit 0x400,
// which 0x1004 lacks, so these persons are admitted by kind and relation and not by range.
TEST_F(ContactList, PersonModesListHostileOrOtherPersonsOutsideTheFleetView)
{
    DynamicObject* foe = place(0x1004, FOE_CASTE, 100, 0, 5);
    DynamicObject* local = place(0x1004, NEUTRAL_CASTE, 100, 0, 5);
    DynamicObject* foe_craft = place(0x1020, FOE_CASTE);
    const struct {
        int mode;
        int view;
        bool foe, local, craft;
    } cases[] = {
        {4, 0, true, false, false},
        {5, 0, false, true, false},
        {4, 32, true, true, true}, // the fleet view's own filter, all ranges and relations
    };
    for (const auto& c : cases) {
        player->radar_mode = static_cast<std::uint8_t>(c.mode);
        radar_filter_sync(player);
        view_mode = c.view;
        EXPECT_EQ(listed(foe), c.foe) << c.mode << " " << c.view;
        EXPECT_EQ(listed(local), c.local) << c.mode << " " << c.view;
        EXPECT_EQ(listed(foe_craft), c.craft) << c.mode << " " << c.view;
    }
    // In a person mode the colour is taken without the category word.
    view_mode = 0;
    player->radar_mode = 4;
    // This has to be an assertion that stops the test: for an unlisted object contact_index would
    // be -1 and the next line would read before the array.
    ASSERT_TRUE(listed(foe));
    EXPECT_EQ(contact_list[foe->contact_index].colour, 79);
}

// In mode 3 the fleet's ships, probes, drones and crew come first, followed by region objects with
// the every-range bit 0x2. The station, 0x1040, stays out although the filter holds both 0x1000
// and 0x40.
TEST_F(ContactList, FleetListFirstThenObjectsOfEveryRange)
{
    Region& r = region(0);
    player->radar_mode = 3;
    radar_filter_sync(player);
    // Added after the sync: the bits in 0x7F0000 switch the fleet's own kinds of entry on, and the
    // reset filter 0x63fd has none of them.
    player->radar_filter |= 0x7F0000;
    const int slots[] = {0, 1, 17, 33};
    for (const int slot : slots) {
        fleet(slot).region = &r;
        fleet(slot).in_use = 1;
    }
    fleet(2).region = &r; // not in use
    DynamicObject* probe = place(0x1020);
    // The slot in the fleet record makes this object a fleet contact. Its category is that of an
    // ordinary long-range craft, which mode 3 would not list.
    fleet_records[0].probe_slots[3].probe = probe;
    DynamicObject* drone = place(0x1020);
    fleet_records[0].drone_slots[5] = drone;
    DynamicObject* marine = place(0x1004, NEUTRAL_CASTE, 100, 0, 5);
    marine->crew_index = 80;
    DynamicObject* beacon = place(0x0022);
    DynamicObject* station = place(0x1040);
    DynamicObject* elsewhere = place(0x0022, NEUTRAL_CASTE, 100, 1);

    EXPECT_EQ(build_contact_list(&r), 1);
    // Four ships, the probe, the drone, the marine and the beacon make eight, so fleet objects
    // that are also in the region are not entered twice.
    ASSERT_EQ(contact_count, 8);
    const WorldObject* order[] = {&fleet_records[0], &fleet_records[1], &fleet_records[17], &fleet_records[33],
                                  probe, drone, marine, beacon};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(contact_list[i].object, order[i]) << i;
    EXPECT_EQ(colours(), (std::vector<int>{9, 11, 14, 99, 15, 7, 79, 9}));
    EXPECT_EQ(station->contact_index, -1);
    EXPECT_EQ(elsewhere->contact_index, -1);

    // Each fleet category follows its own bit.
    player->radar_filter &= ~(0x20000 | 0x100000);
    contact_count = -1;
    build_contact_list(&r);
    EXPECT_EQ(colours(), (std::vector<int>{9, 14, 99, 7, 79, 9}));

    for (const int slot : slots) fleet(slot).region = nullptr;
    fleet(2).region = nullptr;
    fleet_records[0].probe_slots[3].probe = nullptr;
    fleet_records[0].drone_slots[5] = nullptr;
}

// Crew members come before region objects, so 300 of them use up the whole list and the beacon,
// which mode 3 would otherwise admit, finds no room.
TEST_F(ContactList, TooManyCrewMembersFillTheListAndNothingElse)
{
    Region& r = region(0);
    player->radar_mode = 3;
    radar_filter_sync(player);
    player->radar_filter |= 0x400000;
    std::vector<DynamicObject*> crew;
    for (int i = 0; i < 300; ++i) {
        crew.push_back(place(0x1004, NEUTRAL_CASTE, 100, 0, 5));
        // The remainder keeps crew_index between 0 and 236, so the last 63 members repeat earlier
        // indexes and still count as crew.
        crew.back()->crew_index = static_cast<std::int16_t>(i % 237);
    }
    DynamicObject* beacon = place(0x0022);
    // A build that runs out of room returns 0, where a complete one returns 1. The entries made so
    // far remain valid.
    EXPECT_EQ(build_contact_list(&r), 0);
    EXPECT_EQ(contact_count, CONTACT_LIST_SIZE);
    // The last entry has index 249 and member 250 gets -1, so the list holds 250.
    EXPECT_EQ(crew[249]->contact_index, 249);
    EXPECT_EQ(crew[250]->contact_index, -1);
    EXPECT_EQ(crew[299]->contact_index, -1);
    EXPECT_EQ(beacon->contact_index, -1);
    for (int i = 0; i < CONTACT_LIST_SIZE; ++i) EXPECT_EQ(contact_list[i].colour, 79) << i;
}

TEST_F(ContactList, AFullListKeepsRegionOrderAndCountsAsCurrent)
{
    Region& r = region(0);
    std::vector<DynamicObject*> objects;
    for (int i = 0; i < 251; ++i) objects.push_back(place(0x1020));
    EXPECT_EQ(build_contact_list(&r), 0);
    ASSERT_EQ(contact_count, CONTACT_LIST_SIZE);
    for (int i = 0; i < CONTACT_LIST_SIZE; ++i) ASSERT_EQ(contact_list[i].object, objects[static_cast<size_t>(i)]);
    EXPECT_EQ(objects[250]->contact_index, -1);

    // A mark no build would leave here. It is still present after the second call, which shows
    // that the full list was kept and not built again.
    contact_list[7].colour = 55;
    EXPECT_EQ(build_contact_list(&r), 0);
    EXPECT_EQ(contact_count, CONTACT_LIST_SIZE);
    EXPECT_EQ(contact_list[7].colour, 55);
}

// The objects stand at 4000, 6000 and 300000. Scanner mode 1 keeps the first, modes 2 and 3 keep
// the first two, and mode 0 keeps all three. Radar mode 3 lifts the limit even with scanner mode
// 1.
TEST_F(ContactList, ScanRangesOnASurfaceFromTheSecondBuildAndOnFoot)
{
    Region& surface = region(2);
    player->region = &surface;
    DynamicObject* near = place(0x0022, NEUTRAL_CASTE, 4000, 2);
    DynamicObject* middle = place(0x0022, NEUTRAL_CASTE, 6000, 2);
    DynamicObject* far = place(0x0022, NEUTRAL_CASTE, 300000, 2);
    const struct {
        int scanner;
        int mode;
        bool middle, far;
    } cases[] = {
        {0, 2, true, true}, {1, 2, false, false}, {2, 2, true, false}, {3, 2, true, false}, {1, 3, true, true},
    };
    for (const auto& c : cases) {
        player->scanner_mode = static_cast<std::uint8_t>(c.scanner);
        player->radar_mode = static_cast<std::uint8_t>(c.mode);
        radar_filter_sync(player);
        // The first build after a change of region has no limit.
        contact_list_region = nullptr;
        contact_count = -1;
        EXPECT_EQ(build_contact_list(&surface), 1);
        EXPECT_EQ(contact_count, 3) << c.scanner;
        // The build above has recorded this region, so the builds inside listed are no longer the
        // first and the scan range applies.
        EXPECT_TRUE(listed(near)) << c.scanner;
        EXPECT_EQ(listed(middle), c.middle) << c.scanner << " " << c.mode;
        EXPECT_EQ(listed(far), c.far) << c.scanner << " " << c.mode;
    }

    // On foot in space: 5000, unless in cheat mode.
    ShipRecord& walker = fleet(FLEET_ON_FOOT);
    walker.definition_index = static_cast<std::int16_t>(person_kind);
    walker.definition = &object_definitions.table[static_cast<size_t>(person_kind)];
    walker.region = &region(0);
    walker.radar_mode = 1;
    radar_filter_sync(&walker);
    player_object = &walker;
    DynamicObject* far_in_space = place(0x0022, NEUTRAL_CASTE, 6000, 0);
    // Recording the region beforehand makes the next build count as a later one. With a null
    // region the object at 6000 would be listed as on any first build.
    contact_list_region = &region(0);
    EXPECT_FALSE(listed(far_in_space));
    cheat_mode = 1;
    EXPECT_TRUE(listed(far_in_space));
    walker.definition = nullptr;
    walker.region = nullptr;
}

// Also covers which region is built: command_view_region wins in build_contact_list even with
// view_mode 0, whereas radar_region follows it in view mode 32 and returns the player's region in
// mode 0.
TEST_F(ContactList, ARegionChangeDropsATargetOfAnotherRegion)
{
    DynamicObject* here = place(0x1020, NEUTRAL_CASTE, 100, 0);
    DynamicObject* there = place(0x1020, NEUTRAL_CASTE, 100, 1);
    player->hud_target = there;
    EXPECT_EQ(build_contact_list(&region(0)), 1);
    EXPECT_EQ(player->hud_target, nullptr);
    EXPECT_EQ(here->contact_index, 0);

    // The tactical view's region replaces the one asked for.
    command_view_region = &region(1);
    EXPECT_EQ(build_contact_list(&region(0)), 1);
    EXPECT_EQ(contact_list_region, &region(1));
    EXPECT_EQ(contact_list[0].object, there);
    // Building for another region also resets the index of objects from the old one, so a stale
    // index cannot point at a stranger's entry.
    EXPECT_EQ(here->contact_index, -1);
    view_mode = 32;
    EXPECT_EQ(radar_region(), &region(1));
    view_mode = 0;
    EXPECT_EQ(radar_region(), &region(0));

    // Without a player object nothing is built.
    player_object = nullptr;
    contact_count = -1;
    // The count stays at -1, so the list is still marked as out of date for the next build.
    EXPECT_EQ(build_contact_list(&region(0)), 0);
    EXPECT_EQ(contact_count, -1);
}

// Calls contact_colour directly, without a list. The second argument is the category word, and the
// checks run from general rules to those that override them.
TEST_F(ContactList, ColourRules)
{
    Region& r = region(0);
    RegionContent contents[8];
    const int kinds[] = {1, 2, 4, 5, 6, 7, 11, 3};
    for (int i = 0; i < 8; ++i) contents[i].type = static_cast<std::int16_t>(kinds[i]);
    r.contents = contents;
    r.content_count = 8;
    // A feature's definition_index minus this id selects its content record: 102 leads to
    // contents[2], whose type 4 gives colour 111.
    r.first_content_id = 100;
    const int feature_colours[] = {99, 40, 111, 92, 127, 74, 9, 99};
    for (int i = 0; i < 8; ++i) {
        WorldObject feature;
        feature.flags = OBJECT_WORLD;
        feature.region = &r;
        feature.definition_index = static_cast<std::int16_t>(100 + i);
        EXPECT_EQ(contact_colour(&feature, 0), feature_colours[i]) << "kind " << kinds[i];
    }

    DynamicObject* foe = place(0x1020, FOE_CASTE);
    EXPECT_EQ(contact_colour(foe, 0), 79);
    // 8388607 * 98 / 100 is 8220834 in whole numbers, and one more gives 8220835. At that value
    // the hostile craft shows 9, the neutral colour, instead of 79.
    foe->progress_ms = static_cast<std::int32_t>(0x7fffffLL * 98 / 100 + 1); // identified to 98%
    EXPECT_EQ(contact_colour(foe, 0), 9);
    foe->progress_ms = 0x7fffffff;

    DynamicObject* friend_craft = place(0x1020, FRIEND_CASTE);
    EXPECT_EQ(contact_colour(friend_craft, 0), 101);
    friend_craft->leader = player_object; // it follows the player: it takes orders
    EXPECT_EQ(contact_colour(friend_craft, 0), 10);
    friend_craft->leader = nullptr;

    DynamicObject* neutral = place(0x1020);
    EXPECT_EQ(contact_colour(neutral, 0), 9);
    // The 0x200 bit in the category word gives the missile colour 15, but an abandoned object
    // shows 8 even with that bit.
    EXPECT_EQ(contact_colour(neutral, 0x200), 15);
    neutral->abandoned = 1;
    EXPECT_EQ(contact_colour(neutral, 0x200), 8);
    foe->disabled = 1;
    EXPECT_EQ(contact_colour(foe, 0), 7);

    // Designations count on the capital ship only; the towed object wins over everything.
    player->designations[0].target = neutral;
    EXPECT_EQ(contact_colour(neutral, 0), 8);
    ShipRecord& capital = fleet(0);
    capital.region = &r;
    player_object = &capital;
    // The same designation on the fighter left the colour at 8. In slot 4 of the capital ship it
    // gives 14, which overrides the abandoned colour.
    capital.designations[4].target = neutral;
    EXPECT_EQ(contact_colour(neutral, 0), 14);
    capital.designations[0].target = foe;
    EXPECT_EQ(contact_colour(foe, 0), 7) << "designation 0 is the main target, not a missile's";
    capital.towed = foe;
    EXPECT_EQ(contact_colour(foe, 0), 11);
    capital.towed = nullptr;
    capital.region = nullptr;
}

// Entries can be changed between builds, through the object or through an index. The foe is entry
// 0 and the walker entry 1; the third object has a medium-range category and is left out in mode
// 2.
TEST_F(ContactList, EntriesFollowTheirObjects)
{
    DynamicObject* foe = place(0x1020, FOE_CASTE);
    DynamicObject* walker = place(0x1004, NEUTRAL_CASTE, 200, 0, 5);
    DynamicObject* unlisted = place(0x0820, FOE_CASTE);
    ASSERT_EQ(build_contact_list(&region(0)), 1);
    ASSERT_EQ(contact_count, 2);
    // A person's marker stands at its eye height along its third axis.
    const Vector3d up = matrix_column(walker->orientation.rotation, 2);
    EXPECT_NEAR(contact_list[1].position.Minus(walker->position).Dot(up), stance_height_factor(walker), 1e-6);

    foe->disabled = 1;
    update_contact_colour(foe);
    EXPECT_EQ(contact_list[0].colour, 7);
    // This object's contact_index is -1, so the call must leave both entries as they are: 7 for
    // the disabled foe and 9 for the walker.
    update_contact_colour(unlisted);
    EXPECT_EQ(colours(), (std::vector<int>{7, 9}));

    contact_set_position(foe->contact_index, Vector3d(5, 6, 7));
    EXPECT_EQ(contact_list[0].position.y, 6);
    contact_set_position(2, Vector3d(1, 1, 1)); // past the entries: nothing
    contact_set_position(-1, Vector3d(1, 1, 1));
    // With two entries the valid indexes are 0 and 1. The walker's x is still the 200 it was
    // placed at, so neither refused call moved its marker.
    EXPECT_EQ(contact_list[1].position.x, 200);
}
