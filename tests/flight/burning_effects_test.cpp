// The gaseous atmosphere's hits and the fire and smoke of burning objects, paced by the wall clock.
#include "flight/atmosphere.h"

#include "flight_fixture.h"
#include "effects/effect_definitions.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "core/message_pump.h"
#include "terrain/terrain_height.h"

#include <deque>
#include <set>
#include <sstream>

namespace {

struct Burning : FlightFixture {
    ObjectDefinition hull; // kind 22 (condition mask 14: rating 3 keeps it going)
    RecordGuard player{1};

    Burning()
    {
        hull.kind = 22;
        // 4096 ms before the 32-bit clock returns to zero, which is reached in the 205th frame of
        // 20 ms. A step that compared times directly instead of taking an unsigned difference
        // would miss its hits or fires from there on.
        platform_clock_set_manual(0xfffff000u); // the clock wraps during the runs
        player.record.region = &space;
        player_object = &player.record;
        // A fixed seed makes the random choices of texture and smoke section the same in every
        // run.
        game_srand(3);
        // The list may already hold effects that are not the fixture's. The destructor removes
        // from the back until this count is reached and leaves those alone.
        effects_before = effect_list.Count();
    }
    ~Burning() override
    {
        while (effect_list.Count() > effects_before) effect_list.Remove(effect_list.Effects().back());
        EffectDefinitionStore::Reset();
        platform_clock_set_real();
        terrain_engine_stand_in = {};
        // The models go after the effects, which hold handles to the models' effect links. Objects
        // without a model are harmless here, since deleting null does nothing.
        for (auto& o : objects) {
            delete o->model;
            o->model = nullptr;
        }
    }

    // An active object with a 3 x 4 x 0 box model whose placed centre is (1, 2, 3).
    DynamicObject* Burner(int condition, Region* region = nullptr, ObjectDefinition* definition = nullptr)
    {
        DynamicObject* o = Make(definition ? definition : &hull, Vector3d(), region);
        // The condition is set by hand and independently of the armour, which stays full even for
        // a badly damaged object.
        o->condition = static_cast<std::int16_t>(condition);
        o->armor = o->armor_max = 10000;
        o->ratings[0] = o->ratings[3] = 50;
        o->model = new ModelNode;
        o->model->SetMesh(new Mesh("hull"));
        o->model->box_min = Vector(0.0f, 0.0f, 0.0f);
        o->model->box_max = Vector(3.0f, 4.0f, 0.0f);
        // Deliberately not the middle of the box, which would be (1.5, 2, 0). A fire at z = 3 thus
        // shows that the placed centre is used.
        o->model->box_centre = Vector(1.0f, 2.0f, 3.0f);
        o->atmosphere_tick_ms = o->burn_tick_ms = time_ms(); // as if it had just been hit and had burnt
        return o;
    }

    // Runs `frames` frames of 20 ms of one step on the object.
    static void Run(void (*step)(DynamicObject*), DynamicObject* o, int frames)
    {
        // The clock moves first, so the n-th call sees exactly n x 20 ms since `Run` began: the
        // 50th falls on one second and the 150th on three.
        for (int i = 0; i < frames; ++i) {
            platform_clock_advance(20);
            step(o);
        }
    }
    int Count(const char* name) const { return static_cast<int>(Calls(name).size()); }
    // The fires made since the fixture began (or since `from` live effects), in order.
    template <class Kind = SparksEffect>
    std::vector<Kind*> Fires(std::size_t from = 0) const
    {
        std::vector<Kind*> out;
        const auto& list = effect_list.Effects();
        // The marks are positions in the list. They hold as long as new effects go to the end and
        // no earlier one leaves, and `Run` calls nothing but the step.
        for (std::size_t i = std::max(from, effects_before); i < list.size(); ++i)
            if (auto* e = dynamic_cast<Kind*>(list[i])) out.push_back(e);
        return out;
    }
    std::size_t effects_before = 0;
};

TEST_F(Burning, GaseousAtmosphereHitsLargeObjectsOncePerWallSecond)
{
    terrain_engine_stand_in = {true, true};
    DynamicObject* large = Burner(100, &planet);
    // 49 x 20 = 980 ms. The next frame makes the full second and costs 5 points.
    Run(gaseous_atmosphere_check, large, 49); // under a second: no hit yet
    EXPECT_EQ(large->armor, 10000);
    Run(gaseous_atmosphere_check, large, 1);
    EXPECT_EQ(large->armor, 9995);
    EXPECT_EQ(large->model->bolt_arc_on, 1); // the hit's arcs over the hull
    // 150 frames are 3000 ms, so three more hits: 9995 - 15 = 9980.
    Run(gaseous_atmosphere_check, large, 150); // three more seconds, however the frames fall
    EXPECT_EQ(large->armor, 9980);

    ObjectDefinition station;
    station.kind = 25;
    DynamicObject* other = Burner(100, &planet, &station);
    // Four seconds in which a large object would have taken four hits; kind 25 takes none.
    Run(gaseous_atmosphere_check, other, 200);
    EXPECT_EQ(other->armor, 10000);

    // A planet that is not gaseous, or no planet engine, does no harm.
    for (TerrainEngineStandIn engine : {TerrainEngineStandIn{true, false}, TerrainEngineStandIn{false, true}}) {
        terrain_engine_stand_in = engine;
        // A new object for each engine, so that its second starts at the present clock.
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
    // Just a loss is checked, not its amount, since the ship's own damage code decides it.
    EXPECT_LT(ship->armor, 10000);
    // This record is not among the fixture's `objects`, whose models the destructor frees, so the
    // test has to free its model itself.
    delete ship->model;
    ship->model = nullptr;
}

TEST_F(Burning, ACloakedObjectOutsideAGaseousPlanetLosesItsShimmer)
{
    DynamicObject* o = Burner(100, &space);
    // Set by hand, as if left over from an earlier hit.
    o->model->bolt_arc_on = 1;
    gaseous_atmosphere_check(o);
    EXPECT_EQ(o->model->bolt_arc_on, 1); // visible: left alone
    o->cloak_state = 2;
    gaseous_atmosphere_check(o);
    EXPECT_EQ(o->model->bolt_arc_on, 0);
}

TEST_F(Burning, OnlyBadlyDamagedObjectsOfBurningKindsInThePlayersRegionBurn)
{
    struct Case {
        const char* what;
        int kind, condition;
        bool other_region, burnt_out, burns;
    };
    // The objects keep pointers to their definitions. A deque leaves its elements in place when it
    // grows at the end, where a vector could move them and leave those pointers dangling.
    std::deque<ObjectDefinition> definitions;
    // Conditions 50 and 49 fix the limit: burning starts strictly below 50. The rows by kind use
    // condition 10, so a missing fire there comes from the kind alone.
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
        const std::size_t before = effect_list.Count();
        ObjectDefinition& definition = definitions.emplace_back();
        definition.kind = static_cast<std::int16_t>(c.kind);
        DynamicObject* o = Burner(c.condition, c.other_region ? &planet : &space, &definition);
        if (c.burnt_out) o->ratings[3] = 0;
        // 150 frames are exactly one interval of three seconds, hence one fire and not more.
        Run(burning_effects, o, 150);
        EXPECT_EQ(Fires(before).size(), c.burns ? 1u : 0u);
    }
    // The player's own region is the one that counts.
    std::size_t before = effect_list.Count();
    // The same kind, condition and region gave no fire in the "other region" row; only the player
    // has moved.
    player.record.region = &planet;
    Run(burning_effects, Burner(10, &planet), 150);
    EXPECT_EQ(Fires(before).size(), 1u);
    before = effect_list.Count();
    player_object = nullptr;
    Run(burning_effects, Burner(10, &planet), 150);
    EXPECT_EQ(Fires(before).size(), 0u) << "without a player nothing burns";
}

TEST_F(Burning, FireIsScaledByConditionAndModelSizeEveryThreeSeconds)
{
    // The fire's section: 100 sparks, each setting 1 before the object's scaling.
    std::istringstream sections("[model.Sparks.burn]\nNumParticles=100\nSize=1\nSpeed=1\nVariation=1\n");
    EffectDefinitionStore::Load(sections);
    struct Case {
        int condition;
        std::size_t count; // about 100 x (1 - 0.8 x condition / 50), truncated
    };
    // Condition 49 gives 100 x (1 - 0.784) = 21.6, cut to 21; condition 30 gives 100 x (1 - 0.48)
    // = 52. The check allows one either way, because float rounding before the cut can lose a
    // spark.
    for (const Case& c : {Case{49, 21}, Case{0, 100}, Case{30, 52}}) {
        SCOPED_TRACE(c.condition);
        const std::size_t before = effect_list.Count();
        logged_calls().clear();
        DynamicObject* o = Burner(c.condition);
        // The third fire would come at 9000 ms, one frame after this run ends.
        Run(burning_effects, o, 449); // 8980 ms: fires at 3000 and 6000
        const std::vector<SparksEffect*> fires = Fires(before);
        ASSERT_EQ(fires.size(), 2u);
        EXPECT_NEAR(double(fires[0]->particles.size()), double(c.count), 1.0);
        // In space the fire points down; the box's diagonal is 5.
        const SparksSettings& s = fires[0]->settings;
        // These values are the same for all three conditions: the condition changes the number of
        // sparks, while size and variation follow the box's diagonal and speed is halved.
        EXPECT_EQ(s.direction.z, -1.0f);
        EXPECT_EQ(s.size, 5.0f);
        EXPECT_EQ(s.speed, 0.5f);
        EXPECT_EQ(s.variation, 5.0f);
        EXPECT_EQ(s.turbulence, 1.8f);
        EXPECT_EQ(s.alpha_flicker, 25.0f);
        EXPECT_EQ(fires[0]->transform.offset.z, 3.0f) << "from the centre of the placed box";
        EXPECT_NE(fires[0]->transform.parent_handle, nullptr) << "the fire follows the model's effect link";
        EXPECT_EQ(fires[0]->transform.parent_handle, o->model->effect_link);
    }
    EXPECT_TRUE(Fires<SmokeEffect>().empty()) << "no smoke in space";
}

TEST_F(Burning, OnATerrainPlanetFireRisesWithSmoke)
{
    // The two smoke sections, told apart by their puff counts; energies and sizes 1 before the scaling.
    std::istringstream sections("[model.Smoke.burn]\nNumParticles=3\nInitEnergyMax=1\nInitEnergyMin=1\n"
                                "EnergySpeed=1\nInitSizeMax=1\nWindDirection=0,4,0\n"
                                "[model.Smoke.burn1]\nNumParticles=5\nInitEnergyMax=1\nInitEnergyMin=1\n"
                                "EnergySpeed=1\nInitSizeMax=1\nWindDirection=0,4,0\n");
    EffectDefinitionStore::Load(sections);
    terrain_engine_stand_in.running = true;
    player.record.region = &planet;
    std::set<std::size_t> counts;
    // Several tries, because each one takes either section at random and both have to turn up by
    // the end.
    for (int i = 0; i < 8; ++i) {
        const std::size_t before = effect_list.Count();
        Run(burning_effects, Burner(20, &planet), 150);
        const std::vector<SparksEffect*> fires = Fires(before);
        ASSERT_EQ(fires.size(), 1u);
        EXPECT_EQ(fires[0]->settings.direction.y, 1.0f) << "the fire rises";
        const std::vector<SmokeEffect*> smokes = Fires<SmokeEffect>(before);
        ASSERT_EQ(smokes.size(), 1u);
        const SmokeSettings& s = smokes[0]->settings;
        counts.insert(smokes[0]->particles.size());
        // Condition 20: energies x (1 - 0.8 x 20 / 50); sizes x the box's diagonal 5, wind x 5 / 4.
        EXPECT_FLOAT_EQ(s.init_energy_max, 0.68f);
        EXPECT_FLOAT_EQ(s.energy_speed, 0.68f);
        EXPECT_FLOAT_EQ(s.init_size_max, 5.0f);
        EXPECT_FLOAT_EQ(s.wind_direction.y, 5.0f);
        EXPECT_EQ(s.alpha_jitter, 50.0f);
        // Smoke and fire hang on the same link, so they move together with the model.
        EXPECT_EQ(smokes[0]->transform.parent_handle, fires[0]->transform.parent_handle);
    }
    EXPECT_EQ(counts, (std::set<std::size_t>{3u, 5u})) << "either section, by chance";
}

TEST(BurningTextures, FireTexturesAreTenNamesHalfOfThemSmall)
{
    std::set<std::string> names;
    // The set drops repeats. With 400 draws for ten names, leaving one out is practically
    // impossible if the draw is at all even.
    for (int i = 0; i < 400; ++i) names.insert(fire_texture_name());
    std::set<std::string> expected;
    // Numbers 1 to 5 are plain and 6 to 10 carry an "s", as in particle_fire6s.tga.
    for (int n = 1; n <= 10; ++n) expected.insert("particle_fire" + std::to_string(n) + (n > 5 ? "s" : "") + ".tga");
    EXPECT_EQ(names, expected);
    for (int i = 0; i < 100; ++i) {
        const std::string plain = smoke_texture_name(), a = smoke_texture_name_a();
        // 19 characters are the 14 of "particle_smoke", one for the number and four for ".tga".
        // The other form has its "a" at index 15, right after the number, which makes 20.
        EXPECT_TRUE(plain.rfind("particle_smoke", 0) == 0 && plain.size() == 19) << plain;
        EXPECT_TRUE(a.rfind("particle_smoke", 0) == 0 && a.size() == 20 && a[15] == 'a') << a;
    }
}

} // namespace
