#include "data/routes.h"

#include "crew/gamer.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "support/call_log.h"
#include "tools/content/write_connect.h"
#include "support/said_messages.h"
#include "support/temp_dir.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A galaxy written with the connect.dat writer and made the region table for the test; "nulspace" is
// added last. Each region's first content id is 100 x (index + 1), so content ids show their region.
class Routes : public ::testing::Test {
  protected:
    void SetUp() override
    {
        saved_regions_ = regions;
        saved_count_ = region_count;
        route_cache_free();
        logged_calls().clear();
        call_logging = true;
    }
    void TearDown() override
    {
        if (commander_) {
            gamer = saved_gamer_;
            commander_.reset();
            cwd_.reset();
            dir_.reset();
        }
        call_logging = false;
        logged_calls().clear();
        route_cache_free();
        for (Region& r : table_.regions) r.objects = nullptr;
        active_regions = nullptr;
        player_object = nullptr;
        regions = saved_regions_;
        region_count = saved_count_;
    }

    // Regions by name; each gate: (region, type, target region).
    void build(const std::vector<std::string>& names, const std::vector<std::tuple<int, int, int>>& gates)
    {
        std::vector<ConnectRegionSource> sources;
        for (const std::string& name : names) {
            ConnectRegionSource r;
            r.name = name;
            r.system_name = name;
            r.first_content_id = 100 * static_cast<int>(sources.size() + 1);
            sources.push_back(r);
        }
        for (auto [from, type, to] : gates) {
            auto& r = sources[static_cast<size_t>(from)];
            ConnectContentSource c;
            c.id = r.first_content_id + static_cast<int>(r.contents.size());
            c.type = type;
            c.links = {to};
            c.name = "to " + names[static_cast<size_t>(to)];
            if (type >= 1 && type <= 3) c.gate_text = "entry";
            r.contents.push_back(c);
        }
        ConnectRegionSource nul;
        nul.name = "nulspace";
        nul.first_content_id = 100 * static_cast<int>(sources.size() + 1);
        sources.push_back(nul);
        auto image = connect_write(sources);
        ASSERT_EQ(connect_parse(image, table_), ConnectResult::ok);
        regions = table_.regions.data();
        region_count = static_cast<int>(table_.regions.size());
    }

    Region* at(int i) { return &table_.regions[static_cast<size_t>(i)]; }

    // The gate objects of every gate content, so the routes' first gates have world objects.
    void give_gates_objects()
    {
        for (Region& r : table_.regions)
            for (int k = 0; k < r.content_count; ++k) {
                gate_objects_.push_back(std::make_unique<MovingObject>());
                r.contents[k].object = gate_objects_.back().get();
            }
    }

    // A commander record with its officers on the bridge, in a scratch game directory with a captain's log:
    // what the navigator says while the player flies a craft of the fleet is written there.
    void crew_aboard()
    {
        dir_ = std::make_unique<TempDir>();
        cwd_ = std::make_unique<ScopedCwd>(dir_->path());
        std::filesystem::create_directories(dir_->path() / "save");
        saved_gamer_ = gamer;
        commander_ = std::make_unique<Gamer>();
        gamer = commander_.get();
        seat_bridge_officers();
    }
    // The navigator's words in the captain's log since the last call.
    std::vector<std::string> navigator_log()
    {
        std::vector<std::string> texts = captains_log_entries();
        std::filesystem::remove(dir_->path() / "save/player.log");
        return texts;
    }
    static std::string navigator(const char* text) { return std::string(station_name(4)) + ": " + text; }

    RegionTable table_;
    std::vector<std::unique_ptr<MovingObject>> gate_objects_;

  private:
    Region* saved_regions_ = nullptr;
    int saved_count_ = 0;
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<ScopedCwd> cwd_;
    std::unique_ptr<Gamer> commander_;
    Gamer* saved_gamer_ = nullptr;
};

TEST_F(Routes, FindsTheShortestRouteThroughTheLowestSlot)
{
    // A -> C directly through slot 1 and slot 2; slot 0 goes the long way through B; slot 3 is a planet.
    build({"A", "B", "C", "D"}, {{0, 4, 1}, {0, 6, 2}, {0, 4, 2}, {0, 1, 3}, {1, 4, 2}});
    Route* r = route_find(at(0), at(2));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(route_hop_count, 1);
    EXPECT_EQ(r->hops, 1);
    EXPECT_EQ(r->references, 1);
    EXPECT_EQ(r->steps[0].content_id, 101);
    EXPECT_EQ(r->steps[0].from_region, 0);
    EXPECT_EQ(r->steps[0].to_region, 2);
    EXPECT_EQ(r->steps[1].content_id, 0);
    EXPECT_EQ(route_count_steps(r), 1);

    // The planet entry of slot 3 is no way to D.
    EXPECT_EQ(route_find(at(0), at(3)), nullptr);
    EXPECT_EQ(route_hop_count, 33);
    // Nor is a region its own destination.
    EXPECT_EQ(route_find(at(0), at(0)), nullptr);
}

TEST_F(Routes, CachedRouteGainsAReferenceAndOutlivesOneRelease)
{
    build({"A", "B", "C"}, {{0, 4, 1}, {1, 4, 2}});
    Route* first = route_find(at(0), at(2));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(route_hop_count, 2);
    EXPECT_EQ(first->steps[0].content_id, 100);
    EXPECT_EQ(first->steps[1].content_id, 200);
    EXPECT_EQ(first->steps[1].from_region, 1);
    // The visited flags of the path stay set after a success.
    EXPECT_TRUE(at(0)->flags & REGION_ROUTE_VISITED);
    EXPECT_TRUE(at(1)->flags & REGION_ROUTE_VISITED);

    Route* second = route_find(at(0), at(2));
    EXPECT_EQ(second, first);
    EXPECT_EQ(route_hop_count, 0);
    EXPECT_EQ(first->references, 2);
    EXPECT_EQ(first->hops, 2);

    hud_cached_route = first;
    route_release(first);
    EXPECT_EQ(route_cache, first);
    EXPECT_EQ(hud_cached_route, first);
    route_release(first);
    EXPECT_EQ(route_cache, nullptr);
    EXPECT_EQ(hud_cached_route, nullptr); // the HUD forgets the route it showed
}

TEST_F(Routes, DepthLimitAllowsThirtyOneHops)
{
    std::vector<std::string> names;
    std::vector<std::tuple<int, int, int>> gates;
    for (int i = 0; i < 33; ++i) names.push_back("R" + std::to_string(i));
    for (int i = 0; i < 32; ++i) gates.emplace_back(i, 4, i + 1);
    build(names, gates);
    Route* r = route_find(at(0), at(31));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(route_hop_count, 31);
    EXPECT_EQ(r->steps[30].to_region, 31);
    EXPECT_EQ(route_find(at(0), at(32)), nullptr);
    EXPECT_EQ(route_hop_count, 33);
    // A limit above 32 is taken as 32.
    route_clear_visited();
    EXPECT_EQ(route_search(at(1), at(32), "test", 100)->hops, 31);
    route_clear_visited();
    EXPECT_EQ(route_search(at(0), at(3), "test", 3), nullptr);
}

TEST_F(Routes, FirstGateSetsTheObjectsRouteFields)
{
    build({"A", "B", "C", "D"}, {{0, 4, 1}, {1, 4, 2}});
    give_gates_objects();
    DynamicObject craft;
    craft.route_start_region = 3;
    craft.route_index = 5;
    EXPECT_EQ(route_first_gate(&craft, at(3), at(0)), nullptr);
    EXPECT_EQ(craft.route_start_region, 3);
    EXPECT_EQ(craft.route_index, 5);

    EXPECT_EQ(route_first_gate(&craft, at(0), at(2)), at(0)->contents[0].object);
    EXPECT_EQ(craft.route_start_region, 0);
    EXPECT_EQ(craft.route_index, 0);
    EXPECT_EQ(route_cache, nullptr); // its one reference was released
}

TEST_F(Routes, PlotCourseNavigatesThePlayersCraftOrAnnouncesFailure)
{
    // Region names carry the surface suffix the command appends.
    build({"TarsisZ", "VelanZ", "OrunaZ"}, {{0, 4, 1}, {1, 4, 2}});
    give_gates_objects();
    ShipRecord& craft = fleet_records[5];
    player_object = &craft;
    crew_aboard();

    route_hop_count = 7;
    route_plot_course(at(0), "Nowhere");
    EXPECT_EQ(route_hop_count, 7); // no region matched: nothing was searched
    route_plot_course(at(2), "tarsis"); // a region without a way out
    EXPECT_EQ(route_hop_count, 33);
    EXPECT_EQ(navigator_log(), (std::vector<std::string>{navigator("JXV82BNO"), navigator("JXV82BNO")}));
    EXPECT_EQ(craft.mission, 0);
    EXPECT_EQ(craft.destination_region, -1);

    logged_calls().clear();
    route_plot_course(at(0), "oruna");
    WorldObject* gate = at(0)->contents[0].object;
    EXPECT_EQ(navigator_log(), std::vector<std::string>{navigator("JXV82ANO")});
    EXPECT_EQ(craft.target, gate);
    EXPECT_EQ(craft.order_target, gate);
    EXPECT_EQ(craft.destination_region, 2);
    EXPECT_EQ(craft.mission, MISSION_NAVIGATE);
    EXPECT_EQ(craft.action, ACTION_COLLIDE);
    EXPECT_EQ(craft.course_view, 1);
    EXPECT_EQ(craft.route_start_region, 0);
    EXPECT_EQ(route_cache, nullptr);
    fleet_records[5] = ShipRecord();
}

// Bases in regions B (one hop), C (two hops) and A itself, searched from A.
class NearestBase : public Routes {
  protected:
    void SetUp() override
    {
        Routes::SetUp();
        station_.kind = 26;
        build({"A", "B", "C", "P"}, {{0, 4, 1}, {1, 4, 2}});
        at(3)->planet_surface = 1;
        at(3)->related = at(0);
        searcher_ = make(at(0), 22);
    }
    DynamicObject* make(Region* region, int kind)
    {
        auto o = std::make_unique<DynamicObject>();
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->definition = kind == 26 ? &station_ : &craft_;
        craft_.kind = 22;
        o->region = region;
        o->next = region->objects;
        region->objects = o.get();
        objects_.push_back(std::move(o));
        return objects_.back().get();
    }
    void activate(std::vector<int> order)
    {
        active_regions = nullptr;
        for (Region& r : table_.regions) r.next_active = nullptr;
        Region** tail = &active_regions;
        for (int i : order) {
            *tail = at(i);
            tail = &at(i)->next_active;
        }
    }
    ObjectDefinition station_, craft_;
    std::vector<std::unique_ptr<DynamicObject>> objects_;
    DynamicObject* searcher_ = nullptr;
};

TEST_F(NearestBase, FewestHopsWinsAndACachedLongerRouteDoesNot)
{
    DynamicObject* near = make(at(1), 26);
    DynamicObject* far = make(at(2), 26);
    activate({2, 1});
    EXPECT_EQ(find_nearest_friendly_of_kind(searcher_, 26, 43, 43), near);

    // Now the route to C is cached and C comes after B: its cached route is still two hops.
    route_find(at(0), at(2));
    activate({1, 2});
    EXPECT_EQ(find_nearest_friendly_of_kind(searcher_, 26, 43, 43), near);
    EXPECT_EQ(route_hop_count, 0); // the last search was answered by the cache

    // Inactive, disabled and the wrong kinds are passed over; so is the capital ship.
    near->disabled = 1;
    EXPECT_EQ(find_nearest_friendly_of_kind(searcher_, 26, 43, 43), far);
    far->life_state = LIFE_DEAD;
    EXPECT_EQ(find_nearest_friendly_of_kind(searcher_, 26, 43, 43), nullptr);
    EXPECT_EQ(find_nearest_friendly_of_kind(searcher_, 11, 25, 43), nullptr);
}

TEST_F(NearestBase, OneInTheSearchersRegionOrAboveItsSurfaceIsTakenAtOnce)
{
    make(at(1), 26);
    DynamicObject* home = make(at(0), 26);
    activate({1, 0}); // B's base is found first, and the one here still wins
    EXPECT_EQ(find_nearest_friendly_of_kind(searcher_, 26, 43, 43), home);
    activate({0, 1});
    EXPECT_EQ(find_nearest_friendly_of_kind(searcher_, 26, 43, 43), home);
    DynamicObject* lander = make(at(3), 22);
    EXPECT_EQ(find_nearest_friendly_of_kind(lander, 26, 43, 43), home);
}

} // namespace
