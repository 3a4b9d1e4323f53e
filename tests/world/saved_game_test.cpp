// The saved game: its encodings, a round trip of a started scenario with links across regions, riders,
// tows, designations, events, waypoints, visitors, flags and the chain; a played world's lists kept in
// their order; files that hold no game; damage of every kind ending in its message; a failed or
// interrupted write keeping the old file.
#include "group_fixture.h"
#include "mission_fixture.h"

#include "commands/recent_objects.h"
#include "crew/crew_messages.h"
#include "core/error_log.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/working_dir.h"
#include "crew/gamer.h"
#include "crew/object_info.h"
#include "crew/record_image.h"
#include "data/alliance.h"
#include "data/anomalies.h"
#include "data/routes.h"
#include "flight/object_update.h"
#include "commands/order_request.h"
#include "commands/tacops.h"
#include "core/vector3d.h"
#include "dynamics/object_release.h"
#include "dynamics/orders.h"
#include "effects/scenery.h"
#include "hud/camera.h"
#include "onfoot/fp_character.h"
#include "support/call_log.h"
#include "platform/byte_reader.h"
#include "platform/file_write.h"
#include "support/model_fixtures.h"
#include "world/mission_files.h"
#include "world/region_lists.h"
#include "world/saved_game.h"
#include "world/scenario.h"
#include "world/script_code.h"
#include "world/script_interpreter.h"
#include "world/script_signals.h"
#include "world/visitors.h"
#include "world/waypoints.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Alpha (region 0) holds a station and a scripted fighter, the surface (region 2) a pad; the chain has
// one record.
const char* const mission = R"(regions 4
region 0
object 2049
  name "Home"
  class_id 2
  race 1
  script
    place 0 8 3 1 0
    end_orders
    section 0
      on_begin
        flag1 1 2049
    end_section
  end_script
object 2050
  name "Scout"
  class_id 3
  race 1
region 2
object 2060
  name "Pad"
  class_id 4
  race 1
wings 0
  wing 10 0 65535 1 0 1 0 0 0 0 0
chain 1 1 11 12 13 14 10 20 30 1 1
text 1 "Start"
)";

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SavedGame : public GroupTest {
  protected:
    void SetUp() override
    {
        GroupTest::SetUp();
        cwd_ = std::make_unique<ScopedCwd>(game_.path());
        ship_ = named(add_definition(24, 0, 0, "SHIP.3D", 400), "CAPITAL_SHIP"); // 1
        station_ = named(add_definition(26, 0, 0, "STATION.3D"), "STATION");     // 2
        fighter_ = named(add_definition(22, 0, 0, "FIGHTER.3D"), "FIGHTER");     // 3
        pad_ = named(add_definition(11, 0, 0, "PAD.3D"), "PAD");                 // 4
        region(2).gate_entry = &contents_[0];
        const MissionImages images = assemble_mission(mission);
        open_group_set({{"Alpha.3DC", bytes(group_file_write("Alpha.3DC", alpha_group()))},
                        {"Beta.3DC", bytes(group_file_write("Beta.3DC", GroupFileGroup{}))},
                        {"NULL.3DC", bytes(group_file_write("NULL.3DC", GroupFileGroup{}))},
                        {"nulspace.3DC", bytes(group_file_write("nulspace.3DC", GroupFileGroup{}))},
                        {"SHIP.3D", model_bytes(box_model("ship", 10.0f))},
                        {"STATION.3D", model_bytes(box_model("station", 50.0f))},
                        {"FIGHTER.3D", model_bytes(box_model("fighter", 2.0f))},
                        {"PAD.3D", model_bytes(box_model("pad", 5.0f))},
                        {"test_R0000.MIS", bytes(images.mis)},
                        {"test_R0000.DAT", bytes(images.dat)}});
        resource_main = archive_main;
        saved_gamer_ = gamer;
        gamer = new Gamer;
        set_text(gamer->scenario_file, "test_R0000");
        set_text(gamer->start_region, "Alpha");
        set_text(gamer->asset_class, "capital ship");
        set_text(gamer->asset_model, "SHIP.3D");
        set_text(gamer->primary_launch_base, "Home");
        set_text(gamer->dock_location, "Home");
        gamer->race = 1;
        saved_profile_ = loaded_profile;
        saved_lists_.assign(std::begin(waypoint_table), std::end(waypoint_table));
        call_logging = true;
    }

    void TearDown() override
    {
        write_file_atomic_before_rename = nullptr;
        free_world();
        visitor_clear_all();
        recent_objects_clear();
        for (char*& text : commlink_speaker_texts) {
            delete[] text;
            text = nullptr;
        }
        call_logging = false;
        logged_calls().clear();
        player_object = nullptr;
        delete gamer;
        gamer = saved_gamer_;
        loaded_profile = saved_profile_;
        std::copy(saved_lists_.begin(), saved_lists_.end(), std::begin(waypoint_table));
        region(2).gate_entry = nullptr;
        resource_main = 0;
        mission_acm_free();
        mission_texts_free();
        std::memset(script_id_flags, 0, sizeof script_id_flags);
        cwd_.reset();
        GroupTest::TearDown();
    }

    int named(int definition, const char* name)
    {
        class_table.classes[static_cast<std::size_t>(definition)]->name = name;
        return definition;
    }

    DynamicObject* find(int region_index, int id)
    {
        for (DynamicObject* o = region(region_index).objects; o; o = next_dynamic(o))
            if (o->script_id == id) return o;
        return nullptr;
    }

    // A started scenario with links of every kind the file keeps.
    void start_linked_world()
    {
        restart();
        ASSERT_NE(player_object, nullptr);
        DynamicObject* home = find(0, 2049);
        DynamicObject* scout = find(0, 2050);
        DynamicObject* pad = find(2, 2060);
        ASSERT_TRUE(home && scout && pad);
        home->target = scout;
        scout->goal = pad; // into another region
        scout->attached_to = home;
        auto* rider = new AttachedNode;
        rider->object = scout;
        rider->offset = {1, 2, 3};
        home->attached = rider;
        home->towed = scout;
        scout->towed_by = home;
        player_object->designations[0].state = 1;
        player_object->designations[0].target = scout;
        player_object->order_target = pad;
        add_event(EVENT_RST_DETECT, scout, 5000, ms_events, 7, 0, 0);
        waypoint_set_current(3, 0);
        waypoint_table[3].kinds[0] = WAYPOINT_TARGET;
        waypoint_table[3].targets[0] = pad;
        waypoint_table[3].actions[0] = WAYPOINT_PROCEED;
        ByteWriter visitors;
        for (int list : {0, 1, 2}) {
            visitors.u16(list == 1 ? 1 : 0);
            if (list == 1) {
                visitors.u16(5);
                visitors.u16(10);
            }
        }
        ByteReader in(visitors.buffer());
        ASSERT_TRUE(visitor_load_all(in));
        script_id_flags[5] = 0x1234;
        acm_state = 2;
        acm_current = acm_records.empty() ? nullptr : &acm_records[0];
        recent_object_push(2, scout);
        // Two tunnels in the player's region: the player's craft jumps through the newer, growing one;
        // the scout travels in the older, open one.
        ASSERT_EQ(player_object->region, &region(0));
        Anomaly* open = anomaly_create(&region(0), 9000);
        *open = {open->next, {1, 2, 3}, {4e6, 5, 6}, 9000, 9000, 0, ANOMALY_OPEN};
        Anomaly* growing = anomaly_create(&region(0), 12000);
        *growing = {growing->next, {-7, 8, 9}, {-4e6, 0.5, 0.25}, 3000, 12000, 0, ANOMALY_GROWING};
        player_object->anomaly_link = growing;
        scout->anomaly_link = open;
        // Two cached routes, and a structure tag of the surface made for the pad.
        for (std::int16_t to : {1, 2}) {
            auto* route = new Route{};
            route->references = to;
            route->to_region = to;
            route->steps[0] = {static_cast<std::int16_t>(40 + to), 0, to};
            route->hops = 1;
            route->next = route_cache;
            route_cache = route;
        }
        auto* tag = new SurfaceTag;
        tag->key1 = 11;
        tag->key2 = 12;
        tag->flags = 0x05;
        tag->position = Vector3d(-512200.5, 1741300.25, 2760.0);
        tag->keep_alive = 14980;
        tag->object = pad;
        region_add_tag(&region(2), tag);
        loaded_profile = 0;
    }

    std::vector<std::uint8_t> image()
    {
        std::vector<std::uint8_t> bytes;
        EXPECT_EQ(save_build_image(bytes), 1);
        return bytes;
    }

    std::filesystem::path save_file() const { return game_.path() / "save" / "player.sav"; }

    int ship_ = 0, station_ = 0, fighter_ = 0, pad_ = 0;
    TempDir game_;

  private:
    std::unique_ptr<ScopedCwd> cwd_;
    Gamer* saved_gamer_ = nullptr;
    int saved_profile_ = 0;
    std::vector<WaypointList> saved_lists_;
};

} // namespace

// Where the walk's listing of a saved game puts the part named `what`.
std::size_t offset_in_image(const std::vector<std::uint8_t>& image, const std::string& what)
{
    std::string dump;
    EXPECT_EQ(save_walk(image, &dump, true).status, 1);
    const std::size_t at = dump.find("  " + what + "\n");
    EXPECT_NE(at, std::string::npos) << what << "\n" << dump;
    if (at == std::string::npos) return image.size();
    std::size_t line = dump.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    return static_cast<std::size_t>(std::stoul(dump.substr(line, 8)));
}

TEST(SaveEncoding, StringsReferencesAndFleetSlotClasses)
{
    struct Text {
        const char* text;
        std::size_t size;
    };
    const std::string long_text(300, 'x');
    for (const Text& t : {Text{nullptr, 1}, Text{"", 1}, Text{"abc", 5}, Text{long_text.c_str(), 257}}) {
        ByteWriter out;
        save_write_string(out, t.text);
        ASSERT_EQ(out.size(), t.size) << (t.text ? t.text : "(null)");
        if (t.size > 1) {
            EXPECT_EQ(out.buffer()[0], t.size - 2); // a text above 255 bytes is cut to 255
            EXPECT_EQ(out.buffer().back(), 0);
        }
    }
    ByteWriter refs;
    save_write_object_ref(refs, nullptr);
    EXPECT_EQ(refs.size(), 4u);
    Region table[3];
    Region* saved_regions = regions;
    const int saved_count = region_count;
    regions = table;
    region_count = 3;
    save_write_region_ref(refs, &table[2]);
    save_write_region_ref(refs, nullptr);
    regions = saved_regions;
    region_count = saved_count;
    EXPECT_EQ(refs.buffer(), (std::vector<std::uint8_t>{0, 0, 0, 0, 3, 0, 0, 0}));

    struct Slot {
        int slot, cls, index;
    };
    for (const Slot& s :
         {Slot{0, 0, 0}, Slot{16, 1, 15}, Slot{17, 2, 0}, Slot{47, 3, 14}, Slot{48, 3, 15}, Slot{49, 4, 0}}) {
        EXPECT_EQ(fleet_slot_class(s.slot), s.cls) << s.slot;
        EXPECT_EQ(fleet_slot_index_in_class(s.slot), s.index) << s.slot;
    }
    // The commander record keeps the commander on foot (slot 66) as class 4, index 0: its reader takes
    // no index past 16.
    EXPECT_EQ(fleet_slot_index_in_class(66), 17);
    EXPECT_EQ(commander_craft_index(66), 0);
    EXPECT_EQ(commander_craft_index(48), 15);
}

TEST_F(SavedGame, RoundTripRestoresLinksAndRewritesTheSameBytes)
{
    start_linked_world();
    // The player's commanded speed: a continued game flies on at it instead of braking to a stop.
    ASSERT_NE(player_object, nullptr);
    player_object->thrust_setting = 350;
    const std::vector<std::uint8_t> first = image();
    const char header[] = "QX Save Game, Saved using   0.03.24\n\x1a\x03\0\0\0";
    ASSERT_GT(first.size(), sizeof header);
    EXPECT_EQ(std::memcmp(first.data(), header, sizeof header - 1), 0);
    ASSERT_EQ(save_game(), 1);
    EXPECT_EQ(read_bytes(save_file()), first);

    // The scenario start restores the file.
    visitor_clear_all();
    open_log();
    restart();
    DynamicObject* home = find(0, 2049);
    DynamicObject* scout = find(0, 2050);
    DynamicObject* pad = find(2, 2060);
    ASSERT_TRUE(home && scout && pad);
    EXPECT_EQ(home->target, scout);
    EXPECT_EQ(scout->goal, pad);
    EXPECT_EQ(scout->attached_to, home);
    ASSERT_NE(home->attached, nullptr);
    EXPECT_EQ(home->attached->object, scout);
    EXPECT_EQ(home->attached->offset.z, 3.0);
    EXPECT_EQ(home->towed, scout);
    EXPECT_EQ(scout->towed_by, home);
    ASSERT_NE(player_object, nullptr);
    EXPECT_EQ(player_object->thrust_setting, 350);
    EXPECT_EQ(player_object->designations[0].target, scout);
    EXPECT_EQ(player_object->order_target, pad);
    EXPECT_EQ(waypoint_table[3].targets[0], pad);
    ASSERT_NE(ms_events, nullptr);
    EXPECT_EQ(ms_events->object, scout);
    EXPECT_EQ(script_id_flags[5], 0x1234u);
    EXPECT_EQ(acm_state, 2);
    EXPECT_EQ(acm_current, acm_records.empty() ? nullptr : &acm_records[0]);
    EXPECT_EQ(recent_objects[0], scout);
    ASSERT_NE(visitor_list(1), nullptr);
    EXPECT_EQ(visitor_list(1)->key, 5);

    // The tunnels come back in their order with their links; a jump under way stays under way.
    Anomaly* growing = region(0).anomalies;
    ASSERT_NE(growing, nullptr);
    Anomaly* open = growing->next;
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->next, nullptr);
    EXPECT_EQ(player_object->anomaly_link, growing);
    EXPECT_EQ(scout->anomaly_link, open);
    EXPECT_EQ(home->anomaly_link, nullptr);
    EXPECT_EQ(growing->state, ANOMALY_GROWING);
    EXPECT_EQ(growing->timer_ms, 3000);
    EXPECT_EQ(growing->duration_ms, 12000);
    EXPECT_EQ(growing->entry_point.x, -7.0);
    EXPECT_EQ(growing->exit_point.z, 0.25);
    EXPECT_EQ(open->state, ANOMALY_OPEN);
    EXPECT_EQ(open->exit_point.x, 4e6);
    EXPECT_EQ(region(1).anomalies, nullptr);
    // The route cache keeps its order and counts its steps again.
    ASSERT_NE(route_cache, nullptr);
    ASSERT_NE(route_cache->next, nullptr);
    EXPECT_EQ(route_cache->next->next, nullptr);
    EXPECT_EQ(route_cache->to_region, 2);
    EXPECT_EQ(route_cache->references, 2);
    EXPECT_EQ(route_cache->steps[0].content_id, 42);
    EXPECT_EQ(route_cache->hops, 1);
    EXPECT_EQ(route_cache->next->to_region, 1);
    // The tag is linked back to its object, and the trace line names the object.
    ASSERT_NE(region(2).tags, nullptr);
    EXPECT_EQ(region(2).tags->object, pad);
    EXPECT_EQ(pad->scenery_source, region(2).tags);
    EXPECT_EQ(pad->surface_tag, region(2).tags);
    EXPECT_EQ(region(2).tags->position.x, -512200.5);
    EXPECT_EQ(region(2).tags->position.y, 1741300.25);
    EXPECT_EQ(region(2).tags->keep_alive, 14980);
    EXPECT_EQ(log_lines("TI TAG"),
              std::vector<std::string>{std::string("TI TAG 11,12,05 linked to ") + object_name(pad) + "\n"});
    EXPECT_STRNE(object_name(pad), region_name(&region(2)));

    // Saving the restored world gives the same file, anomaly numbers and all.
    const std::vector<std::uint8_t> second = image();
    EXPECT_EQ(second, first);
    std::string listing;
    ASSERT_EQ(save_walk(second, &listing, true).status, 1);
    for (const char* line : {"  anomaly 1 state 3 timer 3000 of 12000\n", "  anomaly 2 state 4 timer 9000 of 9000\n",
                             "  anomaly link 1\n", "  anomaly link 2\n", "  route 0 to 2, 1 steps, 2 references\n"})
        EXPECT_NE(listing.find(line), std::string::npos) << line << listing;

    // The fleet record block holds no pointer: the capital ship's order-target slot is 0 although it
    // has one.
    std::string dump;
    ASSERT_EQ(save_walk(second, &dump, true).status, 1);
    const std::size_t craft = dump.find("craft definition");
    ASSERT_NE(craft, std::string::npos) << dump;
    const std::size_t block = std::stoul(dump.substr(dump.find("(marker at ", craft) + 11)) + 1 + 18 + 2;
    ASSERT_LT(block + 4282, second.size());
    EXPECT_TRUE(std::all_of(second.begin() + static_cast<std::ptrdiff_t>(block + 4274),
                            second.begin() + static_cast<std::ptrdiff_t>(block + 4282),
                            [](std::uint8_t b) { return b == 0; }));
    EXPECT_TRUE(std::all_of(second.begin() + static_cast<std::ptrdiff_t>(block),
                            second.begin() + static_cast<std::ptrdiff_t>(block + 4042),
                            [](std::uint8_t b) { return b == 0; }));
}

// A world played a while: fighters made and one of them destroyed, grudges and memories between the
// objects, a character carried aboard, surface structures, craters and nodes of a planet. Restored and
// saved again it is the same file, and its lists are in their played order.
TEST_F(SavedGame, APlayedWorldRestoredAndSavedAgainIsTheSameFile)
{
    restart();
    loaded_profile = 0;
    DynamicObject* home = find(0, 2049);
    ASSERT_NE(home, nullptr);
    std::vector<DynamicObject*> made;
    for (int i = 0; i < 4; ++i)
        made.push_back(region_spawn_object(&region(0), fighter_, Vector3d(100.0 * i, 50, 0), Vector3d(1, 0, 0)));
    region_remove_object(&region(0), made[1], 1);
    release_dynamic(made[1], false);
    delete made[1];
    for (DynamicObject* o : {made[0], made[2], made[3]}) relation_memory_add(home, o, o == made[2]);
    // The commander's character carried aboard a craft: a restore does not make it again.
    home->fp_character = new FpCharacter;
    for (int i = 1; i <= 3; ++i) {
        auto* tag = new SurfaceTag;
        tag->key1 = i;
        tag->object = i == 2 ? find(2, 2060) : nullptr;
        region_add_tag(&region(2), tag);
        auto* crater = static_cast<CraterRecord*>(std::calloc(1, sizeof(CraterRecord)));
        crater->x = i;
        crater->next = region(2).records_a;
        region(2).records_a = crater;
        struct Node : PlainRecord {
            std::uint8_t bytes[30];
        };
        auto* node = static_cast<Node*>(std::calloc(1, sizeof(Node)));
        node->bytes[0] = static_cast<std::uint8_t>(i);
        node->next = region(2).records_b;
        region(2).records_b = node;
    }
    ASSERT_EQ(save_game(), 1);
    const std::vector<std::uint8_t> first = read_bytes(save_file());

    restart();
    home = find(0, 2049);
    ASSERT_NE(home, nullptr);
    // Newest first, as they were made: the fighters at x 300, 200 (the grudge) and 0.
    std::vector<int> remembered, keys, craters;
    for (const RelationNode* n = home->relations; n; n = n->next)
        remembered.push_back(n->object ? static_cast<int>(n->object->position.x) + n->grudge : -1);
    EXPECT_EQ(remembered, (std::vector<int>{300, 201, 0}));
    for (const SurfaceTag* t = region(2).tags; t; t = t->next) keys.push_back(t->key1);
    for (const PlainRecord* r = region(2).records_a; r; r = r->next)
        craters.push_back(static_cast<int>(static_cast<const CraterRecord*>(r)->x));
    EXPECT_EQ(keys, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(craters, (std::vector<int>{3, 2, 1}));
    EXPECT_TRUE(image() == first) << "the restored world saved again is not the same file";
}

TEST_F(SavedGame, TheTimeOfDayOfThePlanetsIsKept)
{
    // "Set TOD" moves the planets' day clock; the saved game keeps the one offset the day clock reads.
    start_linked_world();
    planet_clock_offset = 300;
    ASSERT_EQ(save_game(), 1);
    visitor_clear_all();
    restart(); // clears the offset, then restores the file
    EXPECT_EQ(planet_time_offset, 300);
    EXPECT_EQ(planet_clock_offset, 300);
    planet_clock_offset = 0;
}

TEST_F(SavedGame, AShimmerUnderWayComesBackPastIt)
{
    start_linked_world();
    player_object->anomaly_link->state = 2; // shimmering away
    find(0, 2050)->anomaly_link->state = 5; // shimmering back
    ASSERT_EQ(save_game(), 1);
    restart();
    ASSERT_NE(region(0).anomalies, nullptr);
    ASSERT_NE(region(0).anomalies->next, nullptr);
    EXPECT_EQ(player_object->anomaly_link, region(0).anomalies);
    EXPECT_EQ(region(0).anomalies->state, ANOMALY_GROWING);
    EXPECT_EQ(region(0).anomalies->next->state, ANOMALY_REMOVE);
}

TEST_F(SavedGame, AHoldOfMoreKindsThanTheFileCountsKeepsItsFirst255AndSaysSo)
{
    restart();
    DynamicObject* scout = find(0, 2050);
    ASSERT_NE(scout, nullptr);
    delete[] scout->cargo_packed;
    scout->cargo_packed = new CargoPair[300];
    for (int k = 0; k < 300; ++k) scout->cargo_packed[k] = {static_cast<std::int16_t>(k), static_cast<std::int16_t>(k + 1)};
    scout->cargo_pairs = 300;
    loaded_profile = 0;
    ASSERT_EQ(save_game(), 1);

    std::ifstream log(game_.path() / "jxpapidebug.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("holds 300 item kinds; only 255 are saved"), std::string::npos) << text;

    restart();
    scout = find(0, 2050);
    ASSERT_NE(scout, nullptr);
    ASSERT_EQ(scout->cargo_pairs, 255);
    EXPECT_EQ(scout->cargo_packed[254].commodity, 254);
    EXPECT_EQ(scout->cargo_packed[254].count, 255);
}

TEST_F(SavedGame, AReferenceIntoARegionThatIsNotLoadedIsNull)
{
    // The surface is saved as not loaded: its objects come back, but nothing can be linked to them.
    restart();
    DynamicObject* scout = find(0, 2050);
    ASSERT_NE(scout, nullptr);
    scout->goal = find(2, 2060);
    region(2).loaded = 0;
    loaded_profile = 0;
    ASSERT_EQ(save_game(), 1);
    region(2).loaded = 1;
    restart();
    scout = find(0, 2050);
    ASSERT_NE(scout, nullptr);
    EXPECT_EQ(scout->goal, nullptr);
}

// A scripted orbit keeps its radius and speed in the file: flown for a second before the save and
// again after the restore, the scout stays at its altitude over the station.
TEST_F(SavedGame, AScriptedOrbitHoldsItsRadiusAcrossASave)
{
    restart();
    DynamicObject* home = find(0, 2049);
    DynamicObject* scout = find(0, 2050);
    ASSERT_TRUE(home && scout);
    const std::vector<std::uint8_t> orders = assemble_script("place 0 10 2049 5000 300 0 0\nend_orders");
    delete[] scout->script;
    scout->script = new std::uint8_t[orders.size() + 1];
    std::copy(orders.begin(), orders.end(), scout->script);
    scout->script[orders.size()] = SCRIPT_END;
    scout->script_length = static_cast<std::int16_t>(orders.size());
    scout->script_sections = scout->script;
    script_start_object(&region(0), scout);
    const float altitude = 5000.0f + home->radius;
    const int saved_frame_ms = frame_ms;
    frame_ms = 20;
    const auto fly_a_second = [](DynamicObject* o) {
        for (int i = 0; i < 50; ++i) update_dynamic_object(o, 20);
    };
    fly_a_second(scout);
    EXPECT_NEAR(scout->position.Minus(home->position).Length(), altitude, 10.0);
    ASSERT_EQ(save_game(), 1);

    visitor_clear_all();
    restart();
    home = find(0, 2049);
    scout = find(0, 2050);
    ASSERT_TRUE(home && scout);
    EXPECT_EQ(scout->orbit_body, home);
    const Vector3d before = scout->position;
    fly_a_second(scout);
    frame_ms = saved_frame_ms;
    EXPECT_NEAR(scout->position.Minus(home->position).Length(), altitude, 10.0);
    EXPECT_NEAR(scout->position.Minus(before).Length(), 300.0, 3.0);
}

// A game saved while a craft lands comes back landing on the same point (not at the region's origin).
TEST_F(SavedGame, ALandingUnderWayKeepsItsPointAcrossASave)
{
    restart();
    DynamicObject* scout = find(0, 2050);
    ASSERT_TRUE(scout);
    order_land(scout, Vector3d(1234.5, -678.25, 90.0), -1);
    ASSERT_EQ(save_game(), 1);

    visitor_clear_all();
    restart();
    scout = find(0, 2050);
    ASSERT_TRUE(scout);
    EXPECT_EQ(scout->action, ACTION_LAND);
    EXPECT_EQ(scout->landing_point.x, 1234.5);
    EXPECT_EQ(scout->landing_point.y, -678.25);
    EXPECT_EQ(scout->landing_point.z, 90.0);
}

TEST_F(SavedGame, FilesThatHoldNoGame)
{
    EXPECT_EQ(restore_game(), 0); // no file
    write_bytes(save_file(), {});
    EXPECT_EQ(restore_game(), 0); // empty
    write_bytes(save_file(), {'Q', 'X', ' ', 's', 'a', 'v', 'e'});
    EXPECT_EQ(restore_game(), 0); // no end of the header
    gamer->instant_action_kind = 1;
    EXPECT_EQ(save_game(), 0);
}

// The game's error log in the test's game directory.
std::string error_log_text()
{
    std::ifstream in(ERROR_LOG_FILE, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A world without the player's craft (his record back in its bay, in no region) is not saved over the
// last save; a file that holds such a world all the same is refused by the start: the career's scenario
// starts afresh (none of the saved links), and the error log says why.
TEST_F(SavedGame, AWorldWithoutThePlayersCraftIsNeitherSavedNorRestored)
{
    start_linked_world();
    ASSERT_EQ(save_game(), 1);
    const std::vector<std::uint8_t> kept = read_bytes(save_file());
    const auto state = player_object->state;
    player_object->state = SLOT_FREE;
    EXPECT_EQ(save_game(), 0);
    EXPECT_EQ(read_bytes(save_file()), kept);
    EXPECT_NE(error_log_text().find("Saved game not written: no player craft\n"), std::string::npos);
    const std::vector<std::uint8_t> without = image();
    player_object->state = state;
    write_bytes(save_file(), without);

    restart();
    EXPECT_NE(error_log_text().find("Saved game refused: " + save_path("player.sav") + " holds no player craft\n"),
              std::string::npos)
        << error_log_text();
    ASSERT_TRUE(player_craft_present());
    const DynamicObject* home = find(0, 2049);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->target, nullptr);
    EXPECT_EQ(home->towed, nullptr);
}

// A career whose scenario file is missing starts nothing, not even a saved world of its own: no player
// craft and no objects (the game goes back to the start menu), with the file named in the error log.
TEST_F(SavedGame, ACareerWithoutItsScenarioFileStartsNothing)
{
    start_linked_world();
    ASSERT_EQ(save_game(), 1);
    set_text(gamer->scenario_file, "gone_R0000");
    restart();
    EXPECT_EQ(player_object, nullptr);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(region(r).objects, nullptr) << r;
    EXPECT_NE(error_log_text().find("Restart: no scenario file gone_R0000.MIS\n"), std::string::npos)
        << error_log_text();
}

// A restored game counts its chain reminder on from where the save stood; a file that ends before that
// word starts the count again.
TEST_F(SavedGame, TheChainReminderGoesOnWhereTheSaveStood)
{
    start_linked_world();
    acm_reminder_ms = 1234;
    ASSERT_EQ(save_game(), 1);
    const std::vector<std::uint8_t> bytes = read_bytes(save_file());
    acm_reminder_ms = 4000;
    restart();
    EXPECT_EQ(acm_reminder_ms, 1234);

    const std::size_t reminder = offset_in_image(bytes, "chain reminder");
    write_bytes(save_file(), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(reminder)));
    restart();
    EXPECT_NE(find(0, 2050), nullptr);
    EXPECT_EQ(acm_reminder_ms, 0);
}

// What a restored world needs to play on as the saved one: where the world's generator stood, the objects'
// turn rates, escort threats, launcher links and placed-visible flags, the craft's shield display and the
// clock phase. A file that ends before the generator (an older one) still loads, with the scenario start's
// values.
TEST_F(SavedGame, ARestoredWorldPlaysOnWhereTheSaveStood)
{
    start_linked_world();
    DynamicObject* home = find(0, 2049);
    DynamicObject* scout = find(0, 2050);
    ASSERT_TRUE(home && scout);
    game_srand(0x5eed1234u);
    scout->pitch_turn = 1.5f;
    scout->roll_turn = -2.25f;
    scout->yaw_turn = 0.75f;
    scout->escort_threat = home;
    scout->launcher = home;
    scout->launcher_hold_ms = 640;
    home->launcher = find(2, 2060); // in another region
    home->launcher_hold_ms = 300;
    home->flags |= OBJECT_SCRIPT_VISIBLE;
    scout->flags &= ~OBJECT_SCRIPT_VISIBLE;
    player_object->shield_level = 31255;
    game_clock_ms = 12345;
    strategic_timer_ms = -2500; // a long pass leaves it below 0 until the next frame
    ramp_factor = 0.5f;
    game_clock_minutes = 4242; // the game minute stands apart from the record's clock
    view_origin = Vector3d(9.0e5, -4.0e5, 1.0e5); // a camera away from the craft
    const std::uint32_t generator = game_rand_state();
    ASSERT_EQ(save_game(), 1);
    const std::vector<std::uint8_t> bytes = read_bytes(save_file());
    // The save draws its stars around the craft and leaves the world's generator and the camera where
    // they stood.
    EXPECT_EQ(game_rand_state(), generator);
    EXPECT_EQ(view_origin.x, 9.0e5);
    const Vector3d sun = sun_direction, first_star = starfield[0], last_star = starfield[STAR_COUNT - 1];
    const Vector3d off = first_star.Minus(player_object->position);
    EXPECT_LT(off.Dot(off), 9.2e8);

    game_srand(1);
    game_clock_minutes = 1;
    restart();
    home = find(0, 2049);
    scout = find(0, 2050);
    ASSERT_TRUE(home && scout);
    // The restore draws the same stars from the same state and stands there after it too.
    EXPECT_EQ(game_rand_state(), generator);
    EXPECT_EQ(sun_direction.x, sun.x);
    EXPECT_EQ(starfield[0].x, first_star.x);
    EXPECT_EQ(starfield[STAR_COUNT - 1].z, last_star.z);
    EXPECT_EQ(scout->pitch_turn, 1.5f);
    EXPECT_EQ(scout->roll_turn, -2.25f);
    EXPECT_EQ(scout->yaw_turn, 0.75f);
    EXPECT_EQ(scout->escort_threat, home);
    EXPECT_EQ(scout->launcher, home);
    EXPECT_EQ(scout->launcher_hold_ms, 640);
    EXPECT_EQ(home->launcher, find(2, 2060));
    EXPECT_NE(home->flags & OBJECT_SCRIPT_VISIBLE, 0u);
    EXPECT_EQ(scout->flags & OBJECT_SCRIPT_VISIBLE, 0u);
    EXPECT_EQ(player_object->shield_level, 31255);
    EXPECT_EQ(game_clock_ms, 12345);
    EXPECT_EQ(strategic_timer_ms, -2500);
    EXPECT_EQ(ramp_factor, 0.5f);
    EXPECT_EQ(game_clock_minutes, 4242);
    std::vector<std::uint8_t> again;
    ASSERT_EQ(save_build_image(again), 1);
    EXPECT_EQ(again, bytes) << "the restored world saves to the same file";

    // A file without the new last parts: the generator as the scenario start seeds it, no turn, no threat,
    // no launcher, a new game minute of 30 seconds.
    const std::size_t cut = offset_in_image(bytes, "world generator");
    write_bytes(save_file(), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
    strategic_timer_ms = 5000;
    restart();
    scout = find(0, 2050);
    ASSERT_NE(scout, nullptr);
    EXPECT_EQ(scout->pitch_turn, 0.0f);
    EXPECT_EQ(scout->escort_threat, nullptr);
    EXPECT_EQ(scout->launcher, nullptr);
    EXPECT_EQ(game_clock_ms, 30000);
    EXPECT_EQ(strategic_timer_ms, 5000);
    EXPECT_EQ(ramp_factor, 0.0f);
}

// The commander who left his craft tired rests no lower than his fatigue when he left it (leave_craft sets
// that floor); a save and a restore on foot keep it, so his rest after a restore stops where it stopped before.
TEST_F(SavedGame, TheFatigueFloorOfAPersonOnFootOutlastsARestore)
{
    const int man = add_definition(7, 0, 0, "FIGHTER.3D");
    restart();
    DynamicObject* person = region_spawn_object(&region(0), man, Vector3d(30.0, 0.0, 0.0), Vector3d(1.0, 0.0, 0.0));
    ASSERT_NE(person, nullptr);
    person->script_id = 2077;
    person->fatigue_floor = 62;
    ASSERT_EQ(save_game(), 1);

    restart();
    person = find(0, 2077);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->fatigue_floor, 62);
}

TEST_F(SavedGame, TheLastWordsAreOptionalAndSpeakersFillTheFirstSlots)
{
    start_linked_world();
    for (int slot : {4, 9, 12}) {
        commlink_speaker_texts[slot] = new char[8];
        std::snprintf(commlink_speaker_texts[slot], 8, "spk%d", slot);
    }
    tacops_display_flags = 0x55;
    acm_current = nullptr; // no current record: -1 in the file
    std::vector<std::uint8_t> bytes = image();
    for (char*& text : commlink_speaker_texts) {
        delete[] text;
        text = nullptr;
    }
    tacops_display_flags = 0x77;
    bytes.resize(offset_in_image(bytes, "chain reminder") - 8); // from the tactical words on
    write_bytes(save_file(), bytes);
    restart();
    EXPECT_NE(find(0, 2050), nullptr);
    EXPECT_EQ(tacops_display_flags, 0x7F) << "without the words the scenario start's values stay";
    ASSERT_NE(commlink_speaker_texts[2], nullptr);
    EXPECT_STREQ(commlink_speaker_texts[0], "spk4");
    EXPECT_STREQ(commlink_speaker_texts[2], "spk12");
    EXPECT_EQ(commlink_speaker_texts[3], nullptr);
    EXPECT_EQ(acm_current, nullptr);
}

TEST_F(SavedGame, DamageEndsWithItsMessageAndTheFileStays)
{
    start_linked_world();
    const std::vector<std::uint8_t> good = image();
    const std::size_t body =
        static_cast<std::size_t>(std::find(good.begin(), good.end(), std::uint8_t(0x1A)) - good.begin() + 1);
    // A save cut anywhere after the header and before the optional last words (the two tactical words and
    // the chain reminder) is damaged, never more.
    const std::size_t optional = offset_in_image(good, "chain reminder") - 8;
    for (std::size_t size = body; size < optional; ++size) {
        const SaveReadResult walked = save_walk(std::span(good.data(), size), nullptr, true);
        ASSERT_EQ(walked.status, -1) << size;
        ASSERT_EQ(walked.message, "Save file Corrupt, unexpected end of file") << size;
    }
    // Small edits, each found by the walk's own listing of the records.
    std::string dump;
    ASSERT_EQ(save_walk(good, &dump, true).status, 1);
    const auto offset_of = [&](const std::string& what) {
        const std::size_t at = dump.find(what);
        EXPECT_NE(at, std::string::npos) << what << "\n" << dump;
        std::size_t line = dump.rfind('\n', at);
        line = line == std::string::npos ? 0 : line + 1;
        return static_cast<std::size_t>(std::stoul(dump.substr(line, 8)));
    };
    struct Edit {
        std::size_t at;
        std::vector<std::uint8_t> bytes;
        const char* message;
    };
    const std::size_t contents = offset_of("  region 0 ");
    const std::size_t object = offset_of("object definition");
    const std::size_t marker = std::stoul(dump.substr(dump.find("(marker at ") + 11));
    const std::size_t trailer = offset_of("  trailer");
    // The records' markers in order: the first object's end mark is the byte before the second marker.
    std::vector<std::size_t> markers;
    std::vector<bool> crafts;
    for (std::size_t at = dump.find("(marker at "); at != std::string::npos; at = dump.find("(marker at ", at + 1)) {
        markers.push_back(std::stoul(dump.substr(at + 11)));
        crafts.push_back(dump.rfind("craft", at) > dump.rfind("object", at) &&
                         dump.rfind("craft", at) != std::string::npos);
    }
    ASSERT_GE(markers.size(), 2u);
    ASSERT_FALSE(crafts[0]);
    const auto craft = std::find(crafts.begin(), crafts.end(), true);
    ASSERT_NE(craft, crafts.end());
    const std::size_t craft_slot = markers[static_cast<std::size_t>(craft - crafts.begin())] + 1 + 18;
    const std::vector<Edit> edits = {
        {markers[1] - 1, {'#'}, "Save file Corrupt, invalid Dynamic end marker"},
        {craft_slot, {0x50, 0x00}, "Save file Corrupt, invalid craft slot"},
        {offset_of("  mission chain") + 8, {0x01, 0x00, 0x00, 0x00}, "Save file Corrupt, invalid mission chain record"},
        {offset_of("  mission chain") + 8, {0xFE, 0xFF, 0xFF, 0xFF}, "Save file Corrupt, invalid mission chain record"},
        {offset_of("  commlink") + 12, {0x10, 0x00, 0x00, 0x00}, "Save file Corrupt, invalid speaker count"},
        {offset_of("  routes\n") + 19, {0xFF, 0xFF}, "Save file Corrupt, invalid route count"}, // after the label
        {contents, {0xFF, 0xFF}, "Save file Corrupt, invalid anomaly count"},
        // The tag count follows the region's last anomaly (a record's line gives the offset after it).
        {offset_of("  anomaly 2 state"), {0xFF, 0xFF}, "Save file Corrupt, invalid TIO count"},
        {marker, {'X'}, "Save file Corrupt, missing object marker"},
        {object, {0x7F, 0x00}, "Save file Corrupt, invalid definition index"},
        {trailer + 2, {0x50, 0x00}, "Save file Corrupt, invalid controlled craft slot"},
        {trailer + 2, {0xFF, 0xFF}, "Save file Corrupt, invalid controlled craft slot"},
        {offset_of("  launcher links"), {0xFF, 0xFF, 0xFF, 0x7F}, "Save file Corrupt, invalid launcher link count"},
        {offset_of("  object states"), {0x00, 0x00, 0x00, 0x00}, "Save file Corrupt, invalid object state count"},
        {offset_of("  object states") + 4, {0xFF, 0xFF, 0xFF, 0x7F}, "Save file Corrupt, invalid object state size"},
        {offset_of("  clock phase") + 8, {0x00, 0x00, 0xC0, 0x7F}, "Save file Corrupt, invalid clock phase"},
    };
    for (const Edit& e : edits) {
        std::vector<std::uint8_t> bad = good;
        std::copy(e.bytes.begin(), e.bytes.end(), bad.begin() + static_cast<std::ptrdiff_t>(e.at));
        const SaveReadResult walked = save_walk(bad, nullptr, true);
        EXPECT_EQ(walked.status, -1) << e.message;
        EXPECT_EQ(walked.message, e.message);
    }

    // Values the world should never hold are refused by the walk of the image, so such a save is not
    // written.
    struct Bad {
        void (*set)(DynamicObject* o);
        const char* message;
    };
    const Bad bad_values[] = {
        {[](DynamicObject* o) { o->max_tracked = -1; }, "Save file Corrupt, invalid max_tracked count"},
        {[](DynamicObject* o) { o->n_missiles = -1; }, "Save file Corrupt, invalid n_missiles count"},
        {[](DynamicObject* o) { o->pz_count = -1; }, "Save file Corrupt, invalid PZ count"},
        {[](DynamicObject* o) { o->pr_count = -1; }, "Save file Corrupt, invalid PR count"},
        {[](DynamicObject* o) { o->pp_count = -1; }, "Save file Corrupt, invalid PP count"},
        {[](DynamicObject* o) { o->pa_count = -1; }, "Save file Corrupt, invalid PA count"},
        {[](DynamicObject* o) { o->waypoint_slot = 99; }, "Save file Corrupt, invalid waypoint index"},
        {[](DynamicObject* o) {
             delete[] o->cargo_packed;
             o->cargo_packed = new CargoPair[1]{{600, 1}};
             o->cargo_pairs = 1;
         },
         "Save file Corrupt, invalid commodity"},
    };
    ASSERT_EQ(save_game(), 1);
    const std::vector<std::uint8_t> kept = read_bytes(save_file());
    for (const Bad& b : bad_values) {
        DynamicObject* scout = find(0, 2050);
        const DynamicObject before = *scout;
        b.set(scout);
        std::vector<std::uint8_t> refused;
        ASSERT_EQ(save_build_image(refused), 1);
        EXPECT_EQ(save_walk(refused, nullptr, true).message, b.message);
        EXPECT_EQ(save_game(), 0) << b.message;
        EXPECT_EQ(read_bytes(save_file()), kept) << b.message;
        CargoPair* const cargo = scout->cargo_packed;
        if (cargo != before.cargo_packed) delete[] cargo;
        *scout = before;
    }

    // The restore ends the process with the message and status 1, and leaves the file as it was.
    std::vector<std::uint8_t> bad = good;
    bad[marker] = 'X';
    write_bytes(save_file(), bad);
    EXPECT_EXIT(restore_game(), ::testing::ExitedWithCode(1), "Save file Corrupt, missing object marker");
    EXPECT_EQ(read_bytes(save_file()), bad);

    // Restoring a cut file stops at the damage; the half-built world is freed as any other.
    for (std::size_t size = body; size < good.size() - 8; size += 97) {
        free_world();
        ASSERT_EQ(save_restore_image(std::span(good.data(), size)).status, -1) << size;
    }
}

TEST_F(SavedGame, AFailedOrInterruptedWriteKeepsTheOldSave)
{
    start_linked_world();
    ASSERT_EQ(save_game(), 1);
    const std::vector<std::uint8_t> old = read_bytes(save_file());
    find(0, 2049)->position.x += 100.0;

    write_file_atomic_before_rename = [](const char*) { return false; };
    EXPECT_EQ(save_game(), 0);
    write_file_atomic_before_rename = nullptr;
    EXPECT_EQ(read_bytes(save_file()), old);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        write_file_atomic_before_rename = [](const char*) {
            std::raise(SIGKILL);
            return true;
        };
        save_game();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    const std::vector<std::uint8_t> after = read_bytes(save_file());
    EXPECT_EQ(after, old);
    EXPECT_EQ(save_walk(after, nullptr, true).status, 1);
}
