// The approach reports and automatic transitions of the player's craft near the features of its region.
#include "flight/sequence_fixture.h"

#include "data/anomalies.h"
#include "support/temp_dir.h"
#include "world/region_lists.h"

#include <filesystem>

#include <string>
#include <vector>

namespace {

// Places the player's craft at chosen distances from a feature and checks what the proximity scan
// says or starts. At or Control puts the craft in position, then AnnounceProximity runs once or,
// through Run, frame by frame with the report timer stepped first. Results come back as queued
// messages, a view sequence phase, the wormhole pull or the craft's region. The report timer, the
// feature's counter and the sequence phase carry over between calls, so a test that tries several
// distances resets those it depends on.
struct Proximity : SequenceFixture {
    // Runs the frame loop's part for `ms` in frames of 500 ms.
    void Run(int ms)
    {
        for (int t = 0; t < ms; t += 500) {
            proximity_timer_step(500);
            AnnounceProximity();
        }
    }
    // The craft at that distance along +y from the planet.
    ShipRecord* At(double distance, Region* region = nullptr)
    {
        // The distance runs between centres, so the caller adds both radii to aim at a zone's
        // edge: 60000 + 5010 means 60000 beyond them.
        return Control(fighter1, planet_object.position.Plus(Vector3d(0, distance, 0)), region);
    }
};

TEST_F(Proximity, PlanetZonesCountBothRadii)
{
    // Planet radius 5000 + craft radius 10 on each allowance.
    struct Case {
        double distance;
        const char* report; // null: nothing said
        int phase;
    };
    // The edges lie 100000, 75000 and 50000 beyond the summed radii of 5010, so 105009 is one unit
    // inside the outermost edge and 105011 one unit outside it.
    const Case cases[] = {
        {105009, "0 TRANSIT_NEAR_TO_PLANET Terra - 1000 15 0", SEQUENCE_NONE},
        {105011, nullptr, SEQUENCE_NONE},
        {80009, "0 TRANSIT_CLOSE_TO_PLANET - 1000 15 0", SEQUENCE_NONE},
        {55009, nullptr, SEQUENCE_ORBIT_ENTRY},
    };
    for (const Case& c : cases) {
        logged_calls().clear();
        said.clear();
        // A counter left at 1 or a timer still running could silence the next distance and make
        // its case depend on the one before.
        planet_feature.counter = 0;
        proximity_report_ms = 0;
        view_sequence_phase = SEQUENCE_NONE;
        ShipRecord* craft = At(c.distance);
        AnnounceProximity();
        const std::vector<std::string> said = Messages();
        if (c.report) {
            EXPECT_EQ(said, std::vector<std::string>{c.report}) << c.distance;
        } else {
            EXPECT_TRUE(said.empty()) << c.distance;
        }
        EXPECT_EQ(view_sequence_phase, c.phase) << c.distance;
        EXPECT_EQ(craft->planet_data, c.report || c.phase ? &planet_feature : nullptr) << c.distance;
    }
}

TEST_F(Proximity, CloseReportsRepeatEveryFiveSecondsNearReportsOnce)
{
    // 60000 is inside the close zone of 75000 but outside the orbit entry at 50000, so the report
    // can repeat without a sequence starting. The last of the 24 frames is at 11500 ms, before a
    // fourth report is due.
    At(60000 + 5010);
    Run(12000);
    EXPECT_EQ(Messages().size(), 3u) << "at 0, 5000 and 10000 ms";

    logged_calls().clear();
    said.clear();
    proximity_report_ms = 0;
    At(90000 + 5010);
    Run(12000);
    EXPECT_EQ(Messages(), std::vector<std::string>{"0 TRANSIT_NEAR_TO_PLANET Terra - 1000 15 0"});
    EXPECT_EQ(planet_feature.counter, 1);
}

TEST_F(Proximity, AMoonIsAPlanetWhenCloseAndAMoonWhenNear)
{
    planet_feature.type = content_moon;
    At(60000 + 5010);
    AnnounceProximity();
    proximity_report_ms = 0;
    At(90000 + 5010);
    AnnounceProximity();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"0 TRANSIT_CLOSE_TO_PLANET - 1000 15 0",
                                                   "0 TRANSIT_NEAR_TO_MOON Terra - 1000 15 0"}));
}

TEST_F(Proximity, WormholePullsOnlyOutsideItsInnerZone)
{
    planet_feature.type = content_wormhole;
    planet_object.radius = 0.0f;
    struct Case {
        double distance;
        int pull;
    };
    // The zones are 500, 1500 and 3000 plus the craft's radius of 10.
    for (const Case c : {Case{509, 0}, Case{511, (20000 - 511) / 50}, Case{1509, (20000 - 1509) / 50},
                         Case{1511, 0}}) {
        // This leftover matches none of the cases, so an expected 0 proves that the scan wrote it.
        wormhole_pull = 77;
        At(c.distance);
        AnnounceProximity();
        // The division is between integers: at 511 it gives 19489 / 50 = 389.
        EXPECT_EQ(wormhole_pull, c.pull) << c.distance;
    }
}

TEST_F(Proximity, AGateJumpsOnlyWhenSelectedWithTheTargetPageShown)
{
    // The gate leads to a region already loaded.
    Region beyond;
    beyond.index = 3;
    beyond.name = "Beyond";
    beyond.loaded = 1;
    Region* link = &beyond;
    planet_feature.type = content_jump_gate;
    // The address of the one local pointer serves as an array of length 1, so the feature must let
    // go of it before the test ends.
    planet_feature.links = &link;
    planet_feature.link_count = 1;
    planet_object.radius = 100.0f;
    struct Case {
        bool selected;
        int page;
        bool jumps;
    };
    for (const Case c : {Case{false, 1, false}, Case{true, 0, false}, Case{true, 1, true}}) {
        logged_calls().clear();
        ShipRecord* craft = At(600);
        craft->selected_target = c.selected ? &planet_object : nullptr;
        craft->display_page = static_cast<std::uint8_t>(c.page);
        AnnounceProximity();
        EXPECT_EQ(craft->region, c.jumps ? &beyond : &space) << c.selected << c.page;
        // After the jump the craft is listed in a region that is local to this test, so it is
        // taken out before that region is destroyed.
        if (craft->region == &beyond) region_remove_object(&beyond, craft, 0);
    }
    planet_feature.links = nullptr;
    planet_feature.link_count = 0;
}

TEST_F(Proximity, BlackHoleDamagesEveryFrameAndEndsTheScan)
{
    DynamicObject hole;
    hole.flags = OBJECT_WORLD;
    hole.position = Vector3d(-9e9, 0, 0);
    RegionContent entries[2];
    // The hazard stands first because the scan follows the list order. The craft is close enough
    // to the planet to earn a report if the scan went on.
    entries[0].type = content_hazard;
    entries[0].object = &hole;
    entries[1] = planet_feature;
    space.contents = entries;
    space.content_count = 2;
    At(60000 + 5010);
    // Three frames: the first warns and sets the timer to 3000, and the next two step it down by
    // 500 each, leaving 2000.
    Run(1500);
    int warnings = 0;
    for (const std::string& call : Calls("sound_queue_delayed")) warnings += call == "- - 2000 JXV7.WAV";
    EXPECT_EQ(warnings, 1) << "one warning, then the report timer holds it";
    EXPECT_EQ(proximity_report_ms, 3000 - 1000);
    EXPECT_TRUE(Messages().empty()) << "the planet behind it is never reached";
}

TEST_F(Proximity, MapEdgeAndHyperspace)
{
    TempDir dir; // the demo-less world has no nullspace region: the error log goes here
    ScopedCwd cwd(dir.path());
    ShipRecord* craft = Control(fighter1, Vector3d(53687091200.0 + 1000.0, 0, 0));
    AnnounceProximity();
    // The jump to nullspace is tried, and fails for want of the region.
    const std::filesystem::path error_log = dir / "jxFatalError.log";
    EXPECT_TRUE(std::filesystem::exists(error_log));
    EXPECT_EQ(craft->region, &space);

    // The first log has to go, or the check below would find it whatever the second scan did.
    std::filesystem::remove(error_log);
    Anomaly anomaly;
    craft->anomaly = &anomaly;
    AnnounceProximity();
    EXPECT_FALSE(std::filesystem::exists(error_log)) << "in an anomaly nothing is tried";
    craft->anomaly = nullptr;
}

TEST_F(Proximity, OnAPlanetTheSelfFlyingCareersGetOnlyTheClimbTest)
{
    struct Case {
        int career;
        bool climbs;
        bool reported;
    };
    // A planet feature listed in the planet region itself stands for one seen from the surface.
    planet.contents = &planet_feature;
    planet.content_count = 1;
    for (const Case c : {Case{0, true, false}, Case{9, true, false}, Case{3, false, true}}) {
        logged_calls().clear();
        said.clear();
        view_sequence_phase = SEQUENCE_NONE;
        gamer->career = static_cast<std::int16_t>(c.career);
        ShipRecord* craft = Control(fighter1, planet_object.position.Plus(Vector3d(0, 60000 + 5010, 0)), &planet);
        craft->position.z = 20000; // above the ceiling
        craft->position.y = 60000 + 5010;
        craft->position.x = planet_object.position.x;
        // This setup is the same for the three careers, so the career alone decides between the
        // climb and the report.
        craft->planet_data = &planet_feature;
        craft->automation = 1;
        craft->action = ACTION_LEAVE_PLANET;
        proximity_report_ms = 0;
        AnnounceProximity();
        EXPECT_EQ(view_sequence_phase == SEQUENCE_CLIMB, c.climbs) << c.career;
        EXPECT_EQ(!Messages().empty(), c.reported) << c.career;
    }
    planet.contents = nullptr;
    planet.content_count = 0;
}

} // namespace
