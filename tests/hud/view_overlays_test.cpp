// The overlays of the 3D view: trail puffs, hit and muzzle-flash sprites, sprite rounds, tractor beams
// and the beams handed to the special-effects manager.
#include "hud_fixture.h"

#include "core/game_random.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/moving_object.h"
#include "dynamics/timed_node.h"
#include "effects/special_fx_manager.h"
#include "hud/object_drawing.h"
#include "hud/scene_draw.h"
#include "hud/view_overlays.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "platform/clock.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the overlays of the 3D view by what they emit. SetUp installs two observers that copy
// each reported triangle and beam into global vectors; a test then fills a small region with
// objects, nodes or rounds, calls a draw function and compares the captured names, colours and
// corners. The vectors outlive a draw call, so a test that draws more than once clears them in
// between. Bitmaps, groups, definitions, clock, random seed and view mode are global too, and
// TearDown puts them back for the next test.
struct Triangle {
    std::string bitmap;
    WorldTexVertex v[3];
};
std::vector<Triangle> triangles;
std::vector<std::string> beams;

// Copies the name and the three corners by value, so a record stays valid after the bitmap is
// freed. A null bitmap is recorded as an empty name.
void note_triangle(const Bitmap* bitmap, const WorldTexVertex& a, const WorldTexVertex& b, const WorldTexVertex& c)
{
    triangles.push_back({bitmap ? bitmap->name : std::string(), {a, b, c}});
}

void note_beam(const Bitmap* bitmap)
{
    beams.push_back(bitmap ? bitmap->name : std::string());
}

class ViewOverlays : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        triangles.clear();
        beams.clear();
        world_triangle_observer = note_triangle;
        beam_observer = note_beam;
        // A fixed seed makes random choices in the drawing code repeat from run to run.
        game_srand(1);
        for (const char* name : {"trail.tga", "flare_blue_contrail.tga", "15.tga", "bolt.tga", "beam.tga"})
            Picture(name);
        // Twelve flash pictures, muzzle1 to muzzle6 and the same numbers with a "b".
        for (int i = 1; i <= 6; ++i) {
            Picture(("muzzle" + std::to_string(i) + ".tga").c_str());
            Picture(("muzzle" + std::to_string(i) + "b.tga").c_str());
        }
    }
    void TearDown() override
    {
        world_triangle_observer = nullptr;
        beam_observer = nullptr;
        // A failed ASSERT leaves a test before its own clean-up, so an object may still point at a
        // model on that test's stack; the pointer is dropped here. The nodes come from AddNode
        // with new, and next is read before the node is deleted.
        for (auto& o : objects) {
            o->model = nullptr;
            while (TimedNode* n = o->timed_nodes) {
                o->timed_nodes = n->next;
                delete n;
            }
        }
        region_marks_clear(&region);
        groups_free_all();
        objdefs_free();
        free_bitmap_texture_cache();
        bitmap_free_all();
        player_object = nullptr;
        view_mode = -1;
        diagnostic_hide_lasers = 0;
        // The tractor beam test stops the clock at 1000 ms; later tests need the running one
        // again.
        platform_clock_set_real();
        game_srand(1);
        HudTest::TearDown();
    }

    void Picture(const char* name)
    {
        Bitmap* b = bitmap_alloc(16, 16, name, 0x10, false);
        b->next = bitmap_list;
        bitmap_list = b;
    }

    // Puts an object at the head of the region's list, so the one added last is met first. Without
    // an argument the fixture creates and owns the object; one passed in, such as the ship, stays
    // the caller's.
    DynamicObject* AddObject(const Vector3d& position, DynamicObject* o = nullptr)
    {
        if (!o) {
            // The region's list holds raw pointers. Separate allocations keep them valid when the
            // vector grows.
            objects.push_back(std::make_unique<DynamicObject>());
            o = objects.back().get();
        }
        // Assigned, not or-ed: flags already set on a passed object are lost.
        o->flags = OBJECT_WORLD | OBJECT_DYNAMIC;
        o->position = o->orientation.translation = position;
        o->region = &region;
        o->next = region.objects;
        region.objects = o;
        return o;
    }

    // Prepends a node, so nodes are listed in reverse order of adding. The two vectors are the
    // unit x and y axes, which lets the tests read a sprite's extent straight from its corner
    // coordinates.
    TimedNode* AddNode(DynamicObject* o, int kind, int timer, float size = 4.0f)
    {
        auto* n = new TimedNode;
        n->kind = kind;
        n->countdown_ms = timer;
        n->size = size;
        n->vectors[0] = Vector3d(1.0, 0.0, 0.0);
        n->vectors[1] = Vector3d(0.0, 1.0, 0.0);
        n->next = o->timed_nodes;
        o->timed_nodes = n;
        return n;
    }

    // A definition at the next table index whose model is a linked group; with a picture name, the
    // model carries a SINGLEFRAME tag of it.
    int AddDefinition(const char* model_name, const char* picture, std::uint32_t flags = 0)
    {
        ObjectDefinition d;
        d.flags = flags;
        // Table and names are parallel arrays: both must grow together, or the returned index
        // would pair a definition with another one's model file.
        object_definitions.table.push_back(d);
        ObjectDefinitionName n;
        n.model_file = model_name;
        object_definitions.names.push_back(n);
        object_definitions.count = int(object_definitions.table.size());
        auto* group = new Group;
        group->name = new char[std::strlen(model_name) + 1];
        std::strcpy(group->name, model_name);
        group->model = new ModelNode;
        if (picture) {
            // A decoy of the same kind placed before the real tag, so a lookup that stopped at the
            // first match would give the wrong picture.
            ModelNodeTag other;
            other.kind = TAG_SINGLEFRAME;
            std::strcpy(other.anim_name, "EARLIER");
            group->model->AddTag(other);
            ModelNodeTag tag;
            tag.kind = TAG_SINGLEFRAME;
            std::strcpy(tag.anim_name, picture);
            group->model->AddTag(tag);
        }
        // The group goes on the global list, from which it can be found by its model name;
        // TearDown empties that list.
        group_link(group);
        return object_definitions.count - 1;
    }

    // The beams queued with the effects manager for this frame.
    static int AddBeams() { return int(SpecialFxManager::Instance()->beams.size()); }

    Region region;
    ShipRecord ship;
    std::vector<std::unique_ptr<DynamicObject>> objects;
    Transform camera;
};

TEST_F(ViewOverlays, TrailPuffsFadeWithTheirLife)
{
    // The expected colours rest on this entry: 63 * 4 = 252 = 0xFC at full life. At 2500 of 5000
    // ms the colour is 126 = 0x7E and the alpha 127 = 0x7F, rounded down; at 1 ms both fall to 0.
    ASSERT_EQ(base_palette[255].r, 63);
    struct Case {
        int life;
        std::uint32_t colour;
    } const cases[] = {
        {5000, 0xFFFCFCFCu},
        {2500, 0x7F7E7E7Eu}, // half its life: half the alpha and half the colour
        {1, 0x00000000u},
    };
    for (const Case& c : cases) {
        RegionMark* mark = region_mark_add(&region);
        mark->colour = 255;
        mark->remaining_ms = c.life;
        mark->corners[0] = Vector3d(0.0, 0.0, 100.0);
        mark->corners[1] = Vector3d(10.0, 0.0, 100.0);
        mark->corners[2] = Vector3d(0.0, 10.0, 100.0);
    }
    // Added last, so it heads the list and would shift every index below if it were drawn.
    region_mark_add(&region)->remaining_ms = 0; // spent: not drawn
    // The camera's translation is added to the points: depth 100 becomes 105.
    camera.translation = Vector3d(0.0, 0.0, 5.0);
    draw_smoke_trails(&region, camera);
    // An ASSERT, because the indexing below would run past a shorter vector.
    ASSERT_EQ(triangles.size(), 3u);
    // The newest mark comes first.
    for (std::size_t i = 0; i < 3; ++i) {
        const Triangle& t = triangles[i];
        EXPECT_EQ(t.bitmap, "trail.tga");
        EXPECT_EQ(t.v[0].colour, cases[2 - i].colour) << cases[2 - i].life;
    }
    // This is the mark with 1 ms left: its colour has faded to zero, yet it is still emitted with
    // its full shape.
    const Triangle& t = triangles[0];
    // Second, first and third point, in view space.
    EXPECT_FLOAT_EQ(t.v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(t.v[0].z, 105.0f);
    EXPECT_FLOAT_EQ(t.v[1].x, 0.0f);
    EXPECT_FLOAT_EQ(t.v[2].y, 10.0f);
    EXPECT_FLOAT_EQ(t.v[0].u, 0.0f);
    EXPECT_FLOAT_EQ(t.v[0].v, 0.998f);
    EXPECT_FLOAT_EQ(t.v[1].u, 0.0f);
    EXPECT_FLOAT_EQ(t.v[1].v, 0.0f);
    EXPECT_FLOAT_EQ(t.v[2].u, 0.998f);
    EXPECT_FLOAT_EQ(t.v[2].v, 0.0f);
}

TEST_F(ViewOverlays, HitSpritesShowThePictureOfTheirKindAndFrame)
{
    struct Case {
        // Kinds 4 to 9 take muzzle picture kind - 3, and kinds 10 to 15 take picture kind - 9 with
        // the "b": 9 gives muzzle6, 10 gives muzzle1b.
        int kind, timer;
        const char* picture; // null: not drawn
    } const cases[] = {
        {0, 0, "15.tga"},     {0, 1500, nullptr},   {0, -100, nullptr},    {4, 60, "muzzle1.tga"},
        {9, 60, "muzzle6.tga"}, {10, 60, "muzzle1b.tga"}, {15, 60, "muzzle6b.tga"},
        {16, 60, nullptr},    {-1, 60, nullptr}, // kinds beyond the pictures are not ours
    };
    for (const Case& c : cases) {
        triangles.clear();
        DynamicObject* o = AddObject(Vector3d(0.0, 0.0, 100.0));
        AddNode(o, c.kind, c.timer);
        draw_hit_sprites(&region, camera);
        if (!c.picture) {
            EXPECT_TRUE(triangles.empty()) << c.kind << " at " << c.timer;
        } else {
            // One sprite is a rectangle made of two triangles.
            ASSERT_EQ(triangles.size(), 2u) << c.kind;
            EXPECT_EQ(triangles[0].bitmap, c.picture) << c.kind;
            EXPECT_EQ(triangles[1].v[2].colour, 0xFFFFFFFFu);
        }
        // Objects of earlier cases stay in the region, so this node must stop drawing before the
        // next case. Kind 0 at 1500 ms is a pair the second case shows to be undrawn.
        o->timed_nodes->kind = 0; // the node is freed as the test ends
        o->timed_nodes->countdown_ms = 1500;
    }
}

TEST_F(ViewOverlays, ALongMuzzleFlashGrowsAndIsGoneAt125Ms)
{
    DynamicObject* o = AddObject(Vector3d(0.0, 0.0, 100.0));
    // Size 8 gives a half size of 4 * 117 / 117.1875 = 3.9936, so the flash reaches from x = 0 to
    // about 7.987.
    TimedNode* n = AddNode(o, 12, 117, 8.0f);
    draw_hit_sprites(&region, camera);
    ASSERT_EQ(triangles.size(), 2u);
    // The rectangle's first corner is C - A - B with C moved forward by A: the flash starts at the muzzle.
    const float half = 8.0f * 0.5f * 117.0f / 117.1875f;
    const WorldTexVertex& corner = triangles[0].v[0];
    EXPECT_NEAR(corner.x, 0.0f, 1e-4f);
    EXPECT_NEAR(corner.y, half, 1e-4f) << "the half size across the flash";
    const WorldTexVertex& far = triangles[0].v[2]; // C + A + B
    EXPECT_NEAR(far.x, 2.0f * half, 1e-4f);

    triangles.clear();
    // Gone means shrunk to nothing: the two triangles are still emitted, but the corners checked
    // below all lie on the object's own x and y.
    n->countdown_ms = 125;
    draw_hit_sprites(&region, camera);
    ASSERT_EQ(triangles.size(), 2u);
    for (const WorldTexVertex& v : triangles[0].v) {
        EXPECT_FLOAT_EQ(v.x, 0.0f);
        EXPECT_FLOAT_EQ(v.y, 0.0f);
    }
}

TEST_F(ViewOverlays, SpritesOfOneBucketBindTheirPictureOnce)
{
    DynamicObject* o = AddObject(Vector3d(0.0, 0.0, 100.0));
    AddNode(o, 4, 100);
    AddNode(o, 4, 50);
    AddNode(o, 0, 0);
    draw_hit_sprites(&region, camera);
    ASSERT_EQ(triangles.size(), 6u);
    // Kind 0 sorts first; each picture is one run.
    EXPECT_EQ(triangles[0].bitmap, "15.tga");
    EXPECT_EQ(triangles[2].bitmap, "muzzle1.tga");
    EXPECT_EQ(triangles[4].bitmap, "muzzle1.tga");
    // The kind 0 sprite fills vertices 0 to 5 with 2 triangles; the two flashes follow from vertex
    // 6 as one call of 4 triangles.
    EXPECT_EQ(lines("DrawPrimitive("), (std::vector<std::string>{"DrawPrimitive(4, 0, 2)", "DrawPrimitive(4, 6, 4)"}));
    // A short flash's axes shrink with its timer.
    EXPECT_FLOAT_EQ(triangles[2].v[0].x, 50.0f / 125.0f);
    EXPECT_FLOAT_EQ(triangles[4].v[0].x, 100.0f / 125.0f);
}

TEST_F(ViewOverlays, SpriteRoundsAreDiamondsOrStretchedToWhereTheirMoveBegan)
{
    // The three definitions share a picture and differ in flags: the first is drawn as a diamond,
    // the second stretched, and the third yields no sprite, which leaves 2 * 2 = 4 triangles.
    const int plain = AddDefinition("ROUND_A.3D", "BOLT", 0x40000u);
    const int stretched = AddDefinition("ROUND_B.3D", "BOLT", 0x40400u);
    const int modelled = AddDefinition("ROUND_C.3D", "BOLT", 0x4000u);
    std::vector<MovingObject> shots(3);
    const int kinds[3] = {plain, stretched, modelled};
    for (int i = 0; i < 3; ++i) {
        shots[i].flags = OBJECT_WORLD | OBJECT_SHOT;
        shots[i].definition_index = std::int16_t(kinds[i]);
        shots[i].position = Vector3d(0.0, 0.0, 100.0);
        // The move runs 30 units along y, so the side of the stretched sprite lies along x, one
        // radius (2) each way.
        shots[i].sweep_start = Vector3d(0.0, 30.0, 100.0);
        shots[i].radius = 2.0f;
        shots[i].next = i + 1 < 3 ? &shots[i + 1] : nullptr;
    }
    region.shots = &shots[0];
    draw_shot_sprites(&region, camera);
    ASSERT_EQ(triangles.size(), 4u);
    EXPECT_EQ(triangles[0].bitmap, "bolt.tga") << "the last SINGLEFRAME tag, in lower case";
    // The diamond: C + A, C + B, C - A.
    EXPECT_FLOAT_EQ(triangles[0].v[0].x, 2.0f);
    EXPECT_FLOAT_EQ(triangles[0].v[1].y, 2.0f);
    EXPECT_FLOAT_EQ(triangles[0].v[2].x, -2.0f);
    // The stretched one: P - side, P + side, Q + side, with the side across the flight.
    EXPECT_FLOAT_EQ(std::abs(triangles[2].v[0].x), 2.0f);
    EXPECT_FLOAT_EQ(triangles[2].v[0].y, 0.0f);
    EXPECT_FLOAT_EQ(triangles[2].v[2].y, 30.0f);

    triangles.clear();
    diagnostic_hide_lasers = 1;
    // The region has no marks or objects here, so only the rounds could have produced triangles.
    draw_trails(&region, camera);
    EXPECT_TRUE(triangles.empty());
    // The rounds are local to this test, while the region lives on into TearDown.
    region.shots = nullptr;
}

TEST_F(ViewOverlays, TractorBeamsFadeWithTheTowersVisibilityEffect)
{
    const int model_index = AddDefinition("TOWED.3D", nullptr);
    Group* towed_group = group_find_by_model("TOWED.3D");
    ASSERT_NE(towed_group, nullptr);
    (void)model_index;
    DynamicObject* tower = AddObject(Vector3d(0.0, 0.0, 100.0));
    DynamicObject* towed = AddObject(Vector3d(30.0, 50.0, 100.0));
    towed->group = towed_group;
    tower->towed = towed;
    towed->towed_by = tower;
    ModelNode tower_model;
    tower->model = &tower_model;
    platform_clock_set_manual(1000);
    // Start and clock are in milliseconds, the duration in seconds: (1000 - 500) / 1000 = 0.5, and
    // 255 * 0.5 gives the 0x7F of modes 2 and 5. At the half-way point a rising and a falling fade
    // look alike, so these cases do not tell the two apart.
    tower_model.timed_start = 500;
    tower_model.effect_duration = 1.0f; // half way at the clock's 1000 ms

    struct Case {
        int mode;
        std::uint32_t colour; // 0: no beam
    } const cases[] = {{0, 0xFFFFFFFFu}, {1, 0xFFFFFFFFu}, {2, 0x7F7F7F7Fu}, {3, 0}, {4, 0}, {5, 0x7F7F7F7Fu}};
    for (const Case& c : cases) {
        triangles.clear();
        tower_model.timed_mode = c.mode;
        // Reseeded for each mode, so that the cases differ in the mode alone.
        game_srand(7);
        draw_tractor_beams(&region, camera);
        if (c.colour == 0) {
            EXPECT_TRUE(triangles.empty()) << c.mode;
            continue;
        }
        ASSERT_FALSE(triangles.empty()) << c.mode;
        // Beams come as pairs of triangles, at most eight pairs.
        EXPECT_EQ(triangles.size() % 2, 0u);
        EXPECT_LE(triangles.size(), 16u);
        EXPECT_EQ(triangles[0].bitmap, "flare_blue_contrail.tga");
        EXPECT_EQ(triangles[0].v[0].colour, c.colour) << c.mode;
        // From the towed object's corner to the tower, as wide as 2.5% of the towed object's radius.
        EXPECT_FLOAT_EQ(triangles[0].v[0].x, 30.0f);
        EXPECT_FLOAT_EQ(triangles[0].v[2].y, 0.0f);
        // Both objects lie at z = 100, so an offset in z is the beam's width; the sign depends on
        // the side, hence the absolute value.
        EXPECT_NEAR(std::abs(triangles[0].v[2].z - 100.0f), 0.025f, 1e-5f);
    }
    // A tow the towed object does not return is no tow.
    triangles.clear();
    tower_model.timed_mode = 0;
    towed->towed_by = nullptr;
    draw_tractor_beams(&region, camera);
    EXPECT_TRUE(triangles.empty());
    // The model is a local, but the fixture's object outlives it.
    tower->model = nullptr;
}

TEST_F(ViewOverlays, FiringBeamsGoToTheEffectsManager)
{
    const int beam = AddDefinition("BEAMROUND.3D", "BEAM");
    const int plain = AddDefinition("PLAINROUND.3D", nullptr);
    ObjectDefinition craft;
    // The counts must match the lengths of the arrays below, which are attached as bare pointers.
    craft.turret_count = 1;
    craft.gun_count = 2;
    ShipRecord* player = &ship;
    AddObject(Vector3d(), player);
    player->definition = &craft;
    Turret turrets[1];
    GunPoint guns[2];
    player->turrets = turrets;
    player->gun_points = guns;
    turrets[0].round_definition = std::int16_t(beam);
    turrets[0].beam_ms = 100;
    guns[0].definition_index = std::int16_t(beam);
    guns[0].fire_ms = 100;
    guns[1].definition_index = std::int16_t(plain); // no picture: no beam
    guns[1].fire_ms = 100;
    player_object = player;

    struct Case {
        // Two weapons can give a beam, turret 0 and gun 0. The fighter view yields both, the
        // command craft view one; the test checks the number, not which weapon it was.
        int view;
        std::size_t beams;
    } const cases[] = {{VIEW_COMMAND_CRAFT, 1u}, {VIEW_FIGHTER, 2u}};
    for (const Case& c : cases) {
        beams.clear();
        // The manager is a singleton whose queue outlasts a draw, so it is emptied along with the
        // observer's record; otherwise the second case would count the first one's beam too.
        SpecialFxManager::Instance()->ClearBeams();
        view_mode = c.view;
        draw_weapon_beams(&region, camera);
        EXPECT_EQ(beams.size(), c.beams) << c.view;
        for (const std::string& b : beams) EXPECT_EQ(b, "beam.tga");
        EXPECT_EQ(AddBeams(), int(c.beams));
    }
    SpecialFxManager::Instance()->ClearBeams();
    // The ship belongs to the fixture and outlives these local arrays and the definition, so it
    // must let go of them here.
    player->turrets = nullptr;
    player->gun_points = nullptr;
    player->definition = nullptr;
}

} // namespace
