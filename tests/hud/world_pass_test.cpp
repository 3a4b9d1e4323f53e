// The world pass of the 3D view and its object drawing: the lights by the time of day, the depth ranges,
// the bodies' detail levels, which objects draw and how (wreck fade, fill light), the model anchor
// points, an object placed from a model node, and the screen projection's inverse.
#include "support/test_planet.h"
#include "gfx/gfx_test_device.h"

#include "core/angles.h"
#include "core/display_state.h"
#include "core/render_switches.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "effects/scene_lighting.h"
#include "hud/camera.h"
#include "hud/g2d.h"
#include "hud/object_drawing.h"
#include "hud/object_models.h"
#include "hud/scene_draw.h"
#include "hud/screen_batchers.h"
#include "hud/screen_projection.h"
#include "hud/view_state.h"
#include "hud/world_pass.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "support/call_log.h"
#include "platform/render/recording_device.h"
#include "terrain/planets.h"
#include "terrain/pte_facade.h"
#include "hud/weather.h"
#include "effects/weather_effects.h"
#include "effects/effect_list.h"
#include "world/fleet_records.h"
#include "world/group.h"

#include "hud/surface_pass.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The game's device with the texture factor kept, which only the wreck drawing sets.
class PassDevice : public GfxDevice {
  public:
    PassDevice() : GfxDevice(0) {}
    void SetTextureFactor(std::uint32_t colour) override
    {
        factors.push_back(colour);
        GfxDevice::SetTextureFactor(colour);
    }
    std::vector<std::uint32_t> factors;
};

// A model that notes each draw and its flags instead of drawing.
class NotedModel : public ModelNode {
  public:
    ModelNode* Draw(bool effects, bool meshes, float cull_factor, std::uint8_t opaque) override
    {
        draws.push_back({effects, meshes, cull_factor, opaque});
        // As the mesh drawing does, a state set on the render device directly and left for the next drawer.
        if (gfx_device && gfx_device->render()) gfx_device->render()->SetRenderState(kRsAlphaTestEnable, 1);
        return this;
    }
    struct Call {
        bool effects, meshes;
        float cull_factor;
        std::uint8_t opaque;
    };
    std::vector<Call> draws;
};

class WorldPass : public ::testing::Test {
  protected:
    void SetUp() override
    {
        fill_sine_table();
        screen_width = 640;
        screen_height = 480;
        use_display_system(FakeDisplaySystem::standard());
        render_device_factory = make_recording_device;
        device = std::make_unique<PassDevice>();
        device->SetDisplaySettings(1, 640, 480, 32, 2, 0);
        ASSERT_EQ(device->Create(nullptr), 1);
        gfx_device = device.get();
        call_logging = true;
        region.first_content_id = 10;
        region.content_group = &content_group;
    }
    void TearDown() override
    {
        ClearObjects();
        planet_textures_free();
        g2d_end_flat();
        g2d_free();
        screen_batches_reset();
        gfx_device = nullptr;
        device.reset();
        render_device_factory = platform_create_render_device;
        direct3d.reset();
        adapter_list = AdapterModeList();
        call_logging = false;
        logged_calls().clear();
        *SceneLighting::Instance() = SceneLighting();
        sun_direction = star_position = Vector3d();
        for (int& c : star_colour) c = 255;
        fill_light_colour = 0;
        current_life_state = -128;
        glow_enabled = 1;
        bodies_detailed = 0;
        specular_switch = 0;
        camera_transform = Transform();
        render_origin = view_origin = camera_offset = Vector3d();
        player_object = nullptr;
        external_view = 0;
        view_mode = -1;
        screen_width = screen_height = 0;
        // A surface frame's weather effect, view step and the ground it made.
        if (weather_effect) effect_list.Remove(weather_effect);
        weather_reset();
        pte_started = 0;
        pte_loaded_for.clear();
        TerrainEngine& engine = terrain_engine_object();
        engine.height_map_buffer.clear();
        engine.global_height_map_buffer.clear();
        engine.terrain_cells.clear();
        engine.terrain_colour_map.clear();
    }

    // The objects let go of the test's model, which they do not own.
    void ClearObjects()
    {
        for (auto& o : objects) o->model = nullptr;
        objects.clear();
        region.objects = nullptr;
    }

    DynamicObject* AddObject(const Vector3d& position, int kind, float radius = 10.0f)
    {
        definitions.push_back(std::make_unique<ObjectDefinition>());
        definitions.back()->kind = static_cast<std::int16_t>(kind);
        objects.push_back(std::make_unique<DynamicObject>());
        DynamicObject* o = objects.back().get();
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->definition = definitions.back().get();
        o->position = o->orientation.translation = position;
        o->radius = radius;
        o->region = &region;
        o->group = &model_group;
        o->model = &model;
        o->next = region.objects;
        region.objects = o;
        return o;
    }

    // Bodies standing for planet contents of the region, in front of the camera.
    void AddBodies(int count, double distance, float radius)
    {
        contents.resize(static_cast<std::size_t>(count));
        region.contents = contents.data();
        region.content_count = static_cast<std::int16_t>(count);
        statics.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            contents[i].type = content_planet;
            MovingObject& s = statics[i];
            s.flags = OBJECT_WORLD;
            s.region = &region;
            s.definition_index = static_cast<std::int16_t>(region.first_content_id + i);
            s.position = Vector3d(i * 10.0, 0.0, distance);
            s.radius = radius;
            s.next = i + 1 < count ? &statics[i + 1] : nullptr;
        }
        content_group.statics = count ? &statics[0] : nullptr;
    }

    // The triangle counts of the planet tiles drawn, from the device's log: a level of N bands draws
    // tiles of N^2 / 2 triangles.
    int TileDraws(int triangles)
    {
        int n = 0;
        const std::string count = ", " + std::to_string(triangles) + ")";
        for (const std::string& l : static_cast<RecordingDevice*>(device->render())->LogLines("DrawIndexedPrimitive("))
            if (l.find(count) != std::string::npos) ++n;
        return n;
    }

    std::vector<std::string> Recorded(const std::string& name)
    {
        std::vector<std::string> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == name) out.push_back(std::to_string(c.value) + " " + c.text);
        return out;
    }

    std::unique_ptr<PassDevice> device;
    Region region;
    Group content_group, model_group;
    std::vector<RegionContent> contents;
    std::vector<MovingObject> statics;
    std::vector<std::unique_ptr<ObjectDefinition>> definitions;
    std::vector<std::unique_ptr<DynamicObject>> objects;
    NotedModel model;
};

TEST_F(WorldPass, DaylightFollowsTheLocalTimeOnPlanets)
{
    struct Case {
        int minutes;
        std::uint32_t diffuse, ambient;
        float scene_red, scene_green;
    };
    const Case cases[] = {
        {390, 0xFF7F7F7Eu, 0xFF282828u, 0.315f, 0.31f},  // half of dawn
        {1260, 0xFF000000u, 0xFF101010u, 0.126f, 0.124f}, // the dusk has ended
        {200, 0xFF000000u, 0xFF101010u, 0.126f, 0.124f},  // night
        {720, 0xFFFFFFFEu, 0xFF3F3F3Eu, 0.497f, 0.489f},  // day
        {1170, 0xFF7F7F7Eu, 0xFF282828u, 0.315f, 0.31f}, // half of dusk
    };
    // A planet whose day clock stands at the case's minute: the local time under the eye.
    region.planet_surface = 1;
    region.name = "World";
    RegionContent body;
    region.gate_entry = &body;
    TestPlanet planet("World", 4);
    // The planet is current already: the surface pass's view step finds it loaded for this region.
    planet.engine.MakeGroundStorage();
    pte_started = 1;
    pte_loaded_for = "World";
    static int domes;
    domes = 0;
    surface_pass_observer = [](const char* name, int) { domes += std::string(name) == "DrawSkyDome"; };
    for (const Case& c : cases) {
        planet.engine.day_clock = c.minutes;
        draw_screen_effects(&region);
        std::uint32_t diffuse = 0, ambient = 0;
        device->GetLightDiffuse(sun_light, diffuse);
        device->GetLightAmbient(sun_light, ambient);
        EXPECT_EQ(diffuse, c.diffuse) << c.minutes;
        EXPECT_EQ(ambient, c.ambient) << c.minutes;
        EXPECT_NEAR(SceneLighting::Instance()->ambient_colour[0], c.scene_red, 0.002f) << c.minutes;
        EXPECT_NEAR(SceneLighting::Instance()->ambient_colour[1], c.scene_green, 0.002f) << c.minutes;
        // The fill light shines in space only.
        EXPECT_FALSE(device->IsLightEnabled(fill_light)) << c.minutes;
    }
    // The surface was drawn: its sky dome once a frame.
    surface_pass_observer = nullptr;
    EXPECT_EQ(domes, static_cast<int>(std::size(cases)));

    const DaylightLevels dawn = daylight_levels(390, true);
    EXPECT_EQ(dawn.specular, 127);
    EXPECT_EQ(daylight_levels(390, false).specular, 0);
}

TEST_F(WorldPass, SunLightsAlongTheSunDirectionOrUpWithoutOne)
{
    draw_screen_effects(&region);
    Vector direction;
    device->GetLightDirection(sun_light, direction);
    EXPECT_EQ(direction.x, 0.0f);
    EXPECT_EQ(direction.y, 0.0f);
    EXPECT_EQ(direction.z, 1.0f);

    sun_direction = Vector3d(0.0, 2.0, 0.0);
    draw_screen_effects(&region);
    device->GetLightDirection(sun_light, direction);
    EXPECT_EQ(direction.y, -2.0f);
    // The pass ends with both lights off, for the drawing that follows.
    EXPECT_FALSE(device->IsLightEnabled(sun_light));
    EXPECT_FALSE(device->IsLightEnabled(fill_light));
}

TEST_F(WorldPass, AtMostFourBodiesAFrameGetADetailLevel)
{
    AddBodies(5, 1000.0, 100.0f);
    draw_screen_effects(&region);
    // Ten radii away: the first level whose distance the body lies beyond is 8 radii (24 bands, tiles
    // of 288 triangles); the fifth body is drawn plain at level 0 (tiles of 800).
    const int per_body = TileDraws(800);
    EXPECT_GE(per_body, 8);
    EXPECT_EQ(TileDraws(288), 4 * per_body);
    EXPECT_EQ(bodies_detailed, 4);

    // The objects still get a viewport of their own depth range after the bodies took viewport 0.
    model_group.model = &model;
    AddObject(Vector3d(0.0, 0.0, 600.0), 22);
    model.draws.clear();
    draw_screen_effects(&region);
    EXPECT_EQ(model.draws.size(), 1u);
    EXPECT_FLOAT_EQ(device->viewports[0].near_distance, object_depth_near * 0.95f);
    EXPECT_LT(device->viewports[0].near_distance, body_depth_near * 0.95f);
    model_group.model = nullptr;

    static_cast<RecordingDevice*>(device->render())->ClearLog();
    diagnostic_hide_planets = 1;
    draw_screen_effects(&region);
    diagnostic_hide_planets = 0;
    EXPECT_EQ(TileDraws(800) + TileDraws(288), 0);
}

TEST_F(WorldPass, DepthRangesCoverWhatIsInFront)
{
    model_group.model = &model; // objects with a model node count
    compute_depth_ranges(&region, camera_transform);
    EXPECT_EQ(object_depth_near, 1.0f);
    EXPECT_EQ(object_depth_far, 500.0f);
    EXPECT_EQ(body_depth_near, 100.0f);
    EXPECT_EQ(body_depth_far, 0.0f);

    struct Case {
        const char* what;
        double z;
        bool player, external;
        float near_distance, far_distance;
    };
    const Case cases[] = {
        {"ahead", 2000.0, false, false, 2000.0f - 13.0f - 500.0f, 2000.0f + 13.0f + 500.0f},
        {"behind", -2000.0, false, false, 1.0f, 500.0f},
        {"the player's own, from inside", 2000.0, true, false, 1.0f, 500.0f},
        {"the player's own, from outside", 2000.0, true, true, 2000.0f - 13.0f - 500.0f, 2000.0f + 13.0f + 500.0f},
        {"past the far limit", 3000000.0, false, false, 1.0f, 500.0f},
    };
    ShipRecord player;
    for (const Case& c : cases) {
        ClearObjects();
        DynamicObject* o = AddObject(Vector3d(0.0, 0.0, c.z), 22);
        if (c.player) {
            player_object = &player;
            region.objects = &player;
            player.position = o->position;
            player.flags = o->flags;
            player.radius = o->radius;
            player.group = &model_group;
        }
        external_view = c.external ? 1 : 0;
        compute_depth_ranges(&region, camera_transform);
        player_object = nullptr;
        // The distance is taken with the fast square root.
        EXPECT_NEAR(object_depth_near, c.near_distance, c.near_distance * 0.01f) << c.what;
        EXPECT_NEAR(object_depth_far, c.far_distance, c.far_distance * 0.01f) << c.what;
    }
    player.group = nullptr;
    model_group.model = nullptr;

    AddBodies(1, 1000.0, 100.0f);
    compute_depth_ranges(&region, camera_transform);
    EXPECT_FLOAT_EQ(body_depth_near, 450.0f);
    EXPECT_FLOAT_EQ(body_depth_far, 1100.0f);
}

TEST_F(WorldPass, DyingObjectsDrawOnlyWhenTheirKindIsForced)
{
    struct Case {
        const char* what;
        int kind;
        std::int8_t life_state;
        std::uint8_t hidden;
        int cloak;
        bool drawn;
    };
    const Case cases[] = {
        {"active fighter", 22, LIFE_ACTIVE, 0, 0, true},
        {"dying fighter", 22, 40, 0, 0, false},
        {"dying person", 5, 40, 0, 0, true},
        {"hidden fighter", 22, LIFE_ACTIVE, 1, 0, false},
        {"cloaked fighter", 22, LIFE_ACTIVE, 0, 2, false},
    };
    for (const Case& c : cases) {
        ClearObjects();
        model.draws.clear();
        DynamicObject* o = AddObject(Vector3d(0.0, 0.0, 100.0), c.kind);
        o->life_state = c.life_state;
        o->set_effect_flag(DynamicObject::EFFECT_RADAR_HIDDEN, c.hidden != 0);
        o->cloak_state = c.cloak;
        current_life_state = c.life_state;
        draw_object_model(&region, o, o->orientation, true, true, true);
        ASSERT_EQ(model.draws.size(), c.drawn ? 1u : 0u) << c.what;
        if (c.drawn) {
            EXPECT_TRUE(model.draws[0].effects) << c.what;
            // A dying object that is drawn keeps its meshes only when its kind forces it.
            EXPECT_TRUE(model.draws[0].meshes) << c.what;
            EXPECT_EQ(model.draws[0].cull_factor, 2.0f) << c.what;
            EXPECT_EQ(model.draws[0].opaque, 1) << c.what;
        }
    }
}

TEST_F(WorldPass, VisibilityEffectsHideObjectsByTheStrictnessOfTheDraw)
{
    struct Case {
        int mode;
        bool strict_drawn, loose_drawn;
    } const cases[] = {
        {0, true, true}, {1, true, true}, // a hyperjump is no visibility effect
        {2, true, false}, {3, false, false}, {4, true, false}, {5, true, false},
    };
    DynamicObject* o = AddObject(Vector3d(0.0, 0.0, 100.0), 22);
    for (const Case& c : cases) {
        model.timed_mode = c.mode;
        for (bool strict : {true, false}) {
            model.draws.clear();
            draw_object_model(&region, o, o->orientation, true, true, strict);
            EXPECT_EQ(model.draws.size(), (strict ? c.strict_drawn : c.loose_drawn) ? 1u : 0u)
                << "mode " << c.mode << (strict ? " strict" : " loose");
        }
    }
    model.timed_mode = 0;
}

TEST_F(WorldPass, AStretchedSpriteRoundWidensTheDepthRangeToItsEndPoint)
{
    model_group.model = &model;
    for (std::uint32_t flags : {0x40400u, 0x40000u}) {
        objdefs_free();
        object_definitions.table.resize(2);
        object_definitions.table[1].flags = flags;
        MovingObject shot;
        shot.flags = OBJECT_WORLD | OBJECT_SHOT;
        shot.definition_index = 1;
        shot.group = &model_group;
        shot.radius = 10.0f;
        shot.position = Vector3d(0.0, 0.0, 2000.0);
        shot.sweep_start = Vector3d(0.0, 0.0, 6000.0);
        region.shots = &shot;
        compute_depth_ranges(&region, camera_transform);
        region.shots = nullptr;
        const float far_distance = flags & 0x400u ? 6000.0f + 13.0f + 500.0f : 2000.0f + 13.0f + 500.0f;
        EXPECT_NEAR(object_depth_far, far_distance, far_distance * 0.01f) << std::hex << flags;
        EXPECT_NEAR(object_depth_near, 2000.0f - 13.0f - 500.0f, 20.0f);
    }
    objdefs_free();
    model_group.model = nullptr;
}

TEST_F(WorldPass, AWreckFadesItsDamageTextureWithItsTimeLeft)
{
    DynamicObject* o = AddObject(Vector3d(0.0, 0.0, 100.0), 22);
    definitions.back()->wreck_minutes = 1;
    o->wreck_ms = 30000;
    o->damage_texture_slot = 0;
    draw_object_model(&region, o, o->orientation, true, true, true);
    ASSERT_EQ(device->factors.size(), 1u);
    EXPECT_EQ(device->factors[0], 0x7F7F7F7Fu);
    ASSERT_EQ(model.draws.size(), 1u);
    EXPECT_EQ(model.draws[0].opaque, 0);
    EXPECT_EQ(glow_enabled, 1);
}

TEST_F(WorldPass, TheFillLightLeavesTheFarSideOfTheStarDark)
{
    fill_light = device->CreateLight();
    sun_direction = Vector3d(-1073741824.0, 0.0, 0.0);
    struct Case {
        double x;
        std::uint32_t colour;
    };
    // Behind the star as seen from the sun: black; on the sun's side: three quarters of the star.
    for (const Case c : {Case{1000.0, 0xFF000000u}, Case{-1000.0, 0xFFBFBFBFu}}) {
        fill_light_colour = 0;
        DynamicObject* o = AddObject(Vector3d(c.x, 0.0, 0.0), 22);
        draw_object_model(&region, o, o->orientation, true, true, true);
        std::uint32_t diffuse = 0;
        device->GetLightDiffuse(fill_light, diffuse);
        EXPECT_EQ(diffuse, c.colour) << c.x;
        EXPECT_EQ(fill_light_colour, c.colour) << c.x;
    }
}

TEST_F(WorldPass, TheObjectPassDrawsThePlayersCraftFromInsideWithoutItsMeshes)
{
    ShipRecord player;
    player.flags = OBJECT_WORLD | OBJECT_DYNAMIC;
    player.position = Vector3d(0.0, 0.0, 50.0);
    player.group = &model_group;
    NotedModel own;
    player.model = &own;
    player.region = &region;
    DynamicObject* raider = AddObject(Vector3d(0.0, 0.0, 500.0), 22);
    player.next = raider;
    region.objects = &player;
    player_object = &player;
    model_group.model = &model; // a group with a model node draws
    for (int external : {0, 1}) {
        own.draws.clear();
        model.draws.clear();
        external_view = external;
        bool first_viewport = true;
        draw_region_objects(&region, camera_transform, first_viewport);
        EXPECT_FALSE(first_viewport);
        ASSERT_EQ(own.draws.size(), 1u);
        EXPECT_EQ(own.draws[0].meshes, external == 1);
        ASSERT_EQ(model.draws.size(), 1u);
        EXPECT_TRUE(model.draws[0].meshes);
    }
    model_group.model = nullptr;
    player.model = nullptr;
    player.group = nullptr;
    player_object = nullptr;
}

TEST_F(WorldPass, TheLayersOverTheSceneFindThePixelStatesTheyLeft)
{
    model_group.model = &model;
    AddObject(Vector3d(0.0, 0.0, 600.0), 22);
    RenderDevice& render = *device->render();
    render.SetRenderState(kRsAlphaTestEnable, 0);
    device->SetState(kStateZEnable, 1);
    device->FlushStates();
    draw_screen_effects(&region);
    ASSERT_EQ(model.draws.size(), 1u);
    std::uint32_t alpha_test = 1;
    render.GetRenderState(kRsAlphaTestEnable, &alpha_test);
    EXPECT_EQ(alpha_test, 0u);
    // The cached states go to the device again with the next drawing.
    EXPECT_EQ(device->states[kStateZEnable].sent, -1);
    model_group.model = nullptr;
}

TEST_F(WorldPass, AnchorPointsTakeTheFirstExtremeAVertexSets)
{
    ModelNode node;
    auto* mesh = new Mesh("anchors");
    mesh->Allocate(3, 0);
    // In model axes (-y, z, x) of the game's.
    const float a[3] = {0.0f, 5.0f, 5.0f}; // game (5, 0, 5): the largest x and the largest z
    const float b[3] = {0.0f, 3.0f, 1.0f}; // game (1, 0, 3)
    const float c[3] = {0.0f, 1.0f, 0.5f}; // game (0.5, 0, 1): no extreme
    mesh->SetVertexPosition(0, a);
    mesh->SetVertexPosition(1, b);
    mesh->SetVertexPosition(2, c);
    node.SetMesh(mesh);
    Group group;
    MovingObject object;
    object.group = &group;
    object_bounding_corners(&object, &node, nullptr);
    ASSERT_NE(group.points, nullptr);
    EXPECT_EQ(group.points[2].x, 5.0);
    EXPECT_EQ(group.points[2].z, 5.0);
    EXPECT_EQ(group.points[6].x, 1.0);
    EXPECT_EQ(group.points[6].z, 3.0);
    EXPECT_EQ(group.points[8].x, 0.5);
    EXPECT_EQ(group.points[9].Length(), 0.0);
    EXPECT_TRUE(group.flags & 0x40);

    // Once computed, the block stays as it is.
    const float far[3] = {0.0f, 0.0f, 50.0f};
    mesh->SetVertexPosition(0, far);
    object_bounding_corners(&object, &node, nullptr);
    EXPECT_EQ(group.points[2].x, 5.0);
    delete[] group.points;
}

TEST_F(WorldPass, AnObjectTakesItsPlaceFromAModelNode)
{
    ModelNode node;
    Matrix world, offset;
    world.SetTranslation(Vector(1.0f, 0.0f, 0.0f));
    // The offset turns a quarter about the model's z: the translation's x becomes y.
    offset.m[0][0] = 0.0f;
    offset.m[0][1] = 1.0f;
    offset.m[1][0] = -1.0f;
    offset.m[1][1] = 0.0f;
    node.SetWorldTM(world);
    node.SetOffsetTM(offset);
    MovingObject object;
    object_set_from_node_transform(&node, &object);
    EXPECT_EQ(object.position.x, 0.0);
    EXPECT_EQ(object.position.y, 0.0);
    EXPECT_EQ(object.position.z, 1.0);
    EXPECT_EQ(object.orientation.translation.z, 1.0);
    // An unturned node faces the other way in the world: half a turn about z.
    Transform expected;
    expected.RotateZ(0x80000000u);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(object.orientation.rotation[i][j], expected.rotation[i][j], 1e-6f);

    // A node turned a quarter about the model's z: its rotation transposed, with y and z exchanged.
    world.m[0][0] = 0.0f;
    world.m[0][1] = 1.0f;
    world.m[1][0] = -1.0f;
    world.m[1][1] = 0.0f;
    node.SetWorldTM(world);
    object_set_from_node_transform(&node, &object);
    const float turned[3][3] = {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) expected.rotation[i][j] = turned[i][j];
    expected.RotateZ(0x80000000u);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(object.orientation.rotation[i][j], expected.rotation[i][j], 1e-6f);
}

TEST_F(WorldPass, AScreenPointUnprojectsOntoWhatProjectsToIt)
{
    device->SetPerspective(60.0f, 2.0f, 90000.0f);
    device->GetPM(projection_matrix);
    screen_centre_x = screen_half_width = 320;
    screen_centre_y = screen_half_height = 240;
    for (const Vector3d& p : {Vector3d(100.0, -50.0, 400.0), Vector3d(-3.0, 7.0, 20.0), Vector3d(0.0, 0.0, 5.0)}) {
        int sx = 0, sy = 0;
        ASSERT_TRUE(project_to_screen(p, sx, sy));
        Vector3d back;
        unproject_screen_point(back, sx, sy, float(p.z));
        // Within the pixel the projection rounded to.
        const double depth = p.z + projection_matrix.m[3][2];
        EXPECT_NEAR(back.x, p.x, 1.01 * depth / (screen_half_width * projection_matrix.m[0][0]));
        EXPECT_NEAR(back.y, p.y, 1.01 * depth / (screen_half_height * projection_matrix.m[1][1]));
        EXPECT_EQ(back.z, p.z);
    }
    projection_matrix = Matrix();
    screen_centre_x = screen_half_width = screen_centre_y = screen_half_height = 0;
}

} // namespace
