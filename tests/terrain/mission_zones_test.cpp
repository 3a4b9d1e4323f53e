// Mission zones, terrain regions and scene placements under world points, their names, and craters.
#include "core/frame_state.h"
#include "crew/object_info.h"
#include "data/connect.h"
#include "support/test_planet.h"
#include "terrain/mission_zones.h"
#include "terrain/scene_defs.h"
#include "world/region_lists.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A planet of size 8 (H = 819200) with a zone "Outpost" at column 3, row 5, a region over columns 2..3
// and rows 5..9, and scene placements in the zone.
class Zones : public ::testing::Test {
  protected:
    void SetUp() override
    {
        zone_ = &planet_.AddZone("Outpost", 3, 5);
        auto& region = *planet_.def->region_storage.emplace_back(std::make_unique<TerrainRegion>());
        region.col_first = 2;
        region.col_last = 3;
        region.row_first = 5;
        region.row_last = 9;
        planet_.def->first_region = planet_.def->last_region = &region;
        frame_ms = 100;
    }
    void TearDown() override
    {
        pte_forget_names();
        frame_ms = 0;
    }
    // The world point at terrain (x_t, z_t).
    Vector3d At(double x_t, double z_t) const { return Vector3d(planet_.Half() - z_t, x_t - planet_.Half(), 0.0); }
    // The centre of a zone column and row.
    Vector3d Zone(int column, int row) const { return At(column * 204800.0 + 102400.0, row * 204800.0 + 102400.0); }
    MzoneScene& Place(SceneDef& scene, double x_t, double z_t, const char* race = "", const char* caste = "")
    {
        auto& q = *planet_.def->scene_storage.emplace_back(std::make_unique<MzoneScene>());
        q.scene = &scene;
        q.x = x_t;
        q.z = z_t;
        std::snprintf(q.label_a, sizeof q.label_a, "%s", race);
        std::snprintf(q.label_b, sizeof q.label_b, "%s", caste);
        q.next = zone_->first_scene;
        zone_->first_scene = &q;
        return q;
    }

    TestPlanet planet_{"Tarsis", 8};
    Mzone* zone_ = nullptr;
};

TEST_F(Zones, FindMzoneIgnoresCase)
{
    double h = 0.0;
    EXPECT_EQ(find_mzone("tARSIS", "OUTPOST", &h), zone_);
    EXPECT_EQ(h, 819200.0);
    EXPECT_EQ(find_mzone("Tarsis", "Elsewhere", &h), nullptr);
    EXPECT_EQ(find_mzone("Nowhere", "Outpost", &h), nullptr);
}

TEST_F(Zones, ZoneAndRegionBounds)
{
    struct Case {
        int column, row;
        bool zone, region;
    };
    const Case cases[] = {{3, 5, true, true}, {2, 9, false, true}, {2, 5, false, true},
                          {1, 5, false, false}, {3, 10, false, false}, {4, 5, false, false}};
    for (const Case& c : cases) {
        const Vector3d p = Zone(c.column, c.row);
        EXPECT_EQ(mzone_at_position(p.x, p.y, p.z, planet_.def) == zone_, c.zone) << c.column << "," << c.row;
        EXPECT_EQ(terrain_region_at_position(p.x, p.y, p.z, planet_.def) != nullptr, c.region)
            << c.column << "," << c.row;
    }
    // The zone's near corner still lies in it.
    const Vector3d corner = At(3 * 204800.0, 5 * 204800.0 + 1.0);
    EXPECT_TRUE(mzone_contains_position(zone_, corner.x, corner.y, 0.0, planet_.def));
    EXPECT_EQ(mzone_at_position(0.0, 0.0, 0.0, nullptr), nullptr);
}

TEST_F(Zones, AMissBacksOffForASecondOfFrames)
{
    const Vector3d out = Zone(1, 1), in = Zone(3, 5);
    EXPECT_STREQ(pte_mzone_name_at(out.x, out.y, out.z, planet_.def), "NONE");
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_STREQ(pte_mzone_name_at(in.x, in.y, in.z, planet_.def), "NONE") << frame;
    EXPECT_STREQ(pte_mzone_name_at(in.x, in.y, in.z, planet_.def), "OUTPOST");
    // Out of the zone and straight back, within the back-off: the miss kept the hit, which answers.
    EXPECT_STREQ(pte_mzone_name_at(out.x, out.y, out.z, planet_.def), "NONE");
    EXPECT_STREQ(pte_mzone_name_at(in.x, in.y, in.z, planet_.def), "OUTPOST");
    EXPECT_STREQ(pte_mzone_name_at(out.x, out.y, out.z, planet_.def), "NONE");
    // A remembered hit is tested again: a zone that moved away no longer answers.
    zone_->zone_x = 99;
    EXPECT_STREQ(pte_mzone_name_at(in.x, in.y, in.z, planet_.def), "NONE");
}

TEST_F(Zones, SceneNamesWithTheirOwnRaceAndAffiliation)
{
    SceneDef outpost, depot;
    std::snprintf(outpost.name, sizeof outpost.name, "SCENE_OUTPOST");
    std::snprintf(depot.name, sizeof depot.name, "SITE_Depot");
    const double x0 = 3 * 204800.0 + 10000.0, z0 = 5 * 204800.0 + 10000.0;
    MzoneScene& q = Place(outpost, x0, z0, "human", "navy");
    Place(depot, x0 + 50000.0, z0);
    const std::string race = race_code(race_by_name("human")), caste = affiliation_code(affiliation_by_name("navy"));

    const Vector3d p = At(x0 + 100.0, z0 - 100.0);
    EXPECT_EQ(scene_at_position(p.x, p.y, p.z, planet_.def), &q);
    EXPECT_EQ(std::string(pte_scene_name_at(p.x, p.y, p.z, planet_.def)), "OUTPOST[" + race + "/" + caste + "]");
    pte_forget_names();
    q.label_b[0] = '\0';
    EXPECT_EQ(std::string(pte_scene_name_at(p.x, p.y, p.z, planet_.def)), "OUTPOST[" + race + "]");
    const Vector3d d = At(x0 + 50000.0, z0);
    EXPECT_STREQ(pte_scene_name_at(d.x, d.y, d.z, planet_.def), "DEPOT");
    // Past the scene's extents (400 along each axis) there is no scene.
    const Vector3d beyond = At(x0 + 401.0, z0);
    EXPECT_EQ(scene_at_position(beyond.x, beyond.y, beyond.z, planet_.def), nullptr);
    EXPECT_FALSE(scene_contains_position(&q, beyond.x, beyond.y, beyond.z, planet_.def));
}

TEST_F(Zones, CratersOfTheCurrentPlanetOnly)
{
    Region other, here;
    other.name = "Elsewhere";
    here.name = "TARSIS";
    add_planet_crater(&other, 100.0, 200.0, 0.0, 1600.0f);
    EXPECT_EQ(other.records_a, nullptr);
    EXPECT_EQ(planet_.def->craters, nullptr);

    add_planet_crater(&here, 100.0, 200.0, 0.0, 1600.0f);
    ASSERT_NE(here.records_a, nullptr);
    const auto* c = static_cast<const CraterRecord*>(here.records_a);
    EXPECT_EQ(c->x, 819200.0 + 200.0);
    EXPECT_EQ(c->z, 819200.0 - 100.0);
    EXPECT_EQ(c->radius, 2.0f);
    ASSERT_NE(planet_.def->craters, nullptr);
    EXPECT_EQ(planet_.def->craters->radius, 2);

    // A planet loaded anew has none: the region's are cut in again.
    planet_.def->craters = nullptr;
    readd_region_craters(&here);
    ASSERT_NE(planet_.def->craters, nullptr);
    EXPECT_EQ(planet_.def->craters->x, c->x);
    std::free(here.records_a);
}

} // namespace
