// The gaseous atmosphere's hits and the fire and smoke of burning objects, paced by the wall clock.
#include "flight/atmosphere.h"

#include "flight_fixture.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "pending/terrain_engine.h"
#include "platform/clock.h"
#include "core/message_pump.h"

#include <deque>
#include <set>

namespace {

struct Burning : FlightFixture {
    ObjectDefinition hull; // kind 22 (condition mask 14: rating 3 keeps it going)
    RecordGuard player{1};

    Burning()
    {
        hull.kind = 22;
        platform_clock_set_manual(0xfffff000u); // the clock wraps during the runs
        player.record.region = &space;
        player_object = &player.record;
        game_srand(3);
    }
    ~Burning() override
    {
        platform_clock_set_real();
        terrain_engine_stand_in = {};
        for (auto& o : objects) {
            delete o->model;
            o->model = nullptr;
        }
    }

    // An active object with a 3 x 4 x 0 box model whose placed centre is (1, 2, 3).
    DynamicObject* Burner(int condition, Region* region = nullptr, ObjectDefinition* definition = nullptr)
    {
        DynamicObject* o = Make(definition ? definition : &hull, Vector3d(), region);
        o->condition = static_cast<std::int16_t>(condition);
        o->armor = o->armor_max = 10000;
        o->ratings[0] = o->ratings[3] = 50;
        o->model = new ModelNode;
        o->model->SetMesh(new Mesh("hull"));
        o->model->box_min = Vector(0.0f, 0.0f, 0.0f);
        o->model->box_max = Vector(3.0f, 4.0f, 0.0f);
        o->model->box_centre = Vector(1.0f, 2.0f, 3.0f);
        o->atmosphere_tick_ms = o->burn_tick_ms = time_ms(); // as if it had just been hit and had burnt
        return o;
    }

    // Runs `frames` frames of 20 ms of one step on the object.
    static void Run(void (*step)(DynamicObject*), DynamicObject* o, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            platform_clock_advance(20);
            step(o);
        }
    }
    int Count(const char* name) const { return static_cast<int>(Calls(name).size()); }
};

TEST_F(Burning, GaseousAtmosphereHitsLargeObjectsOncePerWallSecond)
{
    terrain_engine_stand_in = {true, true};
    DynamicObject* large = Burner(100, &planet);
    Run(gaseous_atmosphere_check, large, 49); // under a second: no hit yet
    EXPECT_EQ(large->armor, 10000);
    Run(gaseous_atmosphere_check, large, 1);
    EXPECT_EQ(large->armor, 9995);
    EXPECT_EQ(Calls("ModelNode::SetTurretBeam"), std::vector<std::string>{"? - 1"});
    Run(gaseous_atmosphere_check, large, 150); // three more seconds, however the frames fall
    EXPECT_EQ(large->armor, 9980);

    ObjectDefinition station;
    station.kind = 25;
    DynamicObject* other = Burner(100, &planet, &station);
    Run(gaseous_atmosphere_check, other, 200);
    EXPECT_EQ(other->armor, 10000);

    // A planet that is not gaseous, or no planet engine, does no harm.
    for (TerrainEngineStandIn engine : {TerrainEngineStandIn{true, false}, TerrainEngineStandIn{false, true}}) {
        terrain_engine_stand_in = engine;
        DynamicObject* safe = Burner(100, &planet);
        Run(gaseous_atmosphere_check, safe, 200);
        EXPECT_EQ(safe->armor, 10000);
    }
}

TEST_F(Burning, CapitalShipTakesTheAtmosphereThroughItsOwnDamage)
{
    terrain_engine_stand_in = {true, true};
    RecordGuard capital(FLEET_CAPITAL_SHIP);
    ObjectDefinition carrier;
    carrier.kind = 21;
    DynamicObject* ship = &capital.record;
    ship->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    ship->definition = &carrier;
    ship->region = &planet;
    ship->fleet_slot = FLEET_CAPITAL_SHIP;
    ship->armor = ship->armor_max = 10000;
    ship->model = new ModelNode;
    ship->atmosphere_tick_ms = time_ms();
    Run(gaseous_atmosphere_check, ship, 49);
    EXPECT_EQ(ship->armor, 10000);
    Run(gaseous_atmosphere_check, ship, 1);
    EXPECT_LT(ship->armor, 10000);
    delete ship->model;
    ship->model = nullptr;
}

TEST_F(Burning, ACloakedObjectOutsideAGaseousPlanetLosesItsShimmer)
{
    DynamicObject* o = Burner(100, &space);
    gaseous_atmosphere_check(o);
    EXPECT_TRUE(Calls("ModelNode::SetTurretBeam").empty());
    o->cloak_state = 2;
    gaseous_atmosphere_check(o);
    EXPECT_EQ(Calls("ModelNode::SetTurretBeam"), std::vector<std::string>{"? - 0"});
}

TEST_F(Burning, OnlyBadlyDamagedObjectsOfBurningKindsInThePlayersRegionBurn)
{
    struct Case {
        const char* what;
        int kind, condition;
        bool other_region, burnt_out, burns;
    };
    std::deque<ObjectDefinition> definitions;
    const Case cases[] = {
        {"condition 50", 22, 50, false, false, false}, {"condition 49", 22, 49, false, false, true},
        {"other region", 22, 10, true, false, false},  {"burnt out", 22, 10, false, true, false},
        {"kind 2", 2, 10, false, false, true},         {"kind 32", 32, 10, false, false, true},
        {"kind 4", 4, 10, false, false, false},        {"kind 10", 10, 10, false, false, false},
        {"kind 16", 16, 10, false, false, false},      {"kind 29", 29, 10, false, false, false},
        {"kind 31", 31, 10, false, false, false},      {"kind 33", 33, 10, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pending_calls().clear();
        ObjectDefinition& definition = definitions.emplace_back();
        definition.kind = static_cast<std::int16_t>(c.kind);
        DynamicObject* o = Burner(c.condition, c.other_region ? &planet : &space, &definition);
        if (c.burnt_out) o->ratings[3] = 0;
        Run(burning_effects, o, 150);
        EXPECT_EQ(Count("sparks_effect_create"), c.burns ? 1 : 0);
    }
    // The player's own region is the one that counts.
    pending_calls().clear();
    player.record.region = &planet;
    Run(burning_effects, Burner(10, &planet), 150);
    EXPECT_EQ(Count("sparks_effect_create"), 1);
    player_object = nullptr;
    Run(burning_effects, Burner(10, &planet), 150);
    EXPECT_EQ(Count("sparks_effect_create"), 1);
}

TEST_F(Burning, FireIsScaledByConditionAndModelSizeEveryThreeSeconds)
{
    struct Case {
        int condition;
        long long count_factor; // f x 1000
    };
    for (const Case& c : {Case{49, 216}, Case{0, 1000}, Case{30, 520}}) {
        SCOPED_TRACE(c.condition);
        pending_calls().clear();
        DynamicObject* o = Burner(c.condition);
        Run(burning_effects, o, 449); // 8980 ms: fires at 3000 and 6000
        EXPECT_EQ(Count("sparks_effect_create"), 2);
        EXPECT_EQ(Calls("particle_effect_scale_count")[0], "- - " + std::to_string(c.count_factor));
    }
    // In space only the fire, pointing down; the box's diagonal is 5.
    EXPECT_EQ(Calls("sparks_effect_create")[0], "- - 0 1000 2000 3000 particle_fire1.tga");
    EXPECT_EQ(Calls("particle_effect_read_definition")[0], "- - 0 model burn");
    EXPECT_EQ(Calls("sparks_effect_set_direction")[0], "- - 0 0 0 -1000");
    EXPECT_EQ(Calls("particle_effect_scale_setting"),
              (std::vector<std::string>{"- - 5000 Size", "- - 500 Speed", "- - 5000 Variation", "- - 5000 Size",
                                        "- - 500 Speed", "- - 5000 Variation"}));
    EXPECT_EQ(Calls("sparks_effect_set_extras")[0], "- - 1800 25000");
    EXPECT_EQ(Count("EffectList::Add"), 2);
    EXPECT_EQ(Count("effect_set_parent_handle"), 2) << "the fire follows the model's effect link";
    EXPECT_EQ(Count("smoke_effect_create"), 0);
}

TEST_F(Burning, OnATerrainPlanetFireRisesWithSmoke)
{
    terrain_engine_stand_in.running = true;
    player.record.region = &planet;
    std::set<std::string> instances;
    for (int i = 0; i < 8; ++i) {
        pending_calls().clear();
        Run(burning_effects, Burner(20, &planet), 150);
        ASSERT_EQ(Count("smoke_effect_create"), 1);
        EXPECT_EQ(Calls("sparks_effect_set_direction")[0], "- - 0 0 1000 0");
        const std::vector<std::string> read = Calls("particle_effect_read_definition");
        ASSERT_EQ(read.size(), 2u);
        const std::string texture = Calls("particle_effect_set_texture")[1];
        // "burn1" goes with the smoke textures ending in "a.tga".
        const bool a_texture = texture.size() > 5 && texture.compare(texture.size() - 5, 5, "a.tga") == 0;
        EXPECT_EQ(read[1] == "- - 0 model burn1", a_texture) << read[1] << " " << texture;
        instances.insert(read[1]);
        EXPECT_EQ(Calls("smoke_effect_set_extra"), std::vector<std::string>{"- - 50000"});
        EXPECT_EQ(Count("EffectList::Add"), 2);
    }
    EXPECT_EQ(instances.size(), 2u) << "both smoke sections are drawn";
}

TEST(BurningTextures, FireTexturesAreTenNamesHalfOfThemSmall)
{
    std::set<std::string> names;
    for (int i = 0; i < 400; ++i) names.insert(fire_texture_name());
    std::set<std::string> expected;
    for (int n = 1; n <= 10; ++n) expected.insert("particle_fire" + std::to_string(n) + (n > 5 ? "s" : "") + ".tga");
    EXPECT_EQ(names, expected);
    for (int i = 0; i < 100; ++i) {
        const std::string plain = smoke_texture_name(), a = smoke_texture_name_a();
        EXPECT_TRUE(plain.rfind("particle_smoke", 0) == 0 && plain.size() == 19) << plain;
        EXPECT_TRUE(a.rfind("particle_smoke", 0) == 0 && a.size() == 20 && a[15] == 'a') << a;
    }
}

} // namespace
