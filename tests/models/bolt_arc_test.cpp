// The effects over a model's surface: the bolt arc, discharges, the spiral, the spark stream and the
// attached particle effect, with a fixed seed and a manual clock.
#include "gfx/texture_files.h"
#include "model_fixture.h"

#include "core/game_random.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "models/bolt_arc.h"
#include "models/mesh.h"
#include "platform/clock.h"

#include <cmath>
#include <set>

namespace {

// A built mesh of `count` vertices at x = 0, 10, 20, ... (faces (i, i+1, i+2)).
Mesh* row_mesh(const char* name, int count)
{
    // Position and texture coordinate indices run alike, so a vertex keeps one number in both
    // arrays.
    Mesh* m = new Mesh(name);
    m->position_count = count;
    m->texcoord_count = count;
    for (int i = 0; i < count; ++i) {
        m->positions.insert(m->positions.end(), {float(10 * i), 0.0f, 0.0f});
        m->normals.insert(m->normals.end(), {0.0f, 0.0f, 1.0f});
        m->texcoords.insert(m->texcoords.end(), {float(i), 0.0f});
    }
    // Neighbouring faces share two vertices: 12 vertices give 10 faces, 4 give 2, and fewer than 3
    // give none.
    for (int i = 0; i + 2 < count; ++i)
        m->faces.push_back(MeshFace{{std::uint16_t(i), std::uint16_t(i + 1), std::uint16_t(i + 2)},
                                    {std::uint16_t(i), std::uint16_t(i + 1), std::uint16_t(i + 2)},
                                    0});
    m->face_count = int(m->faces.size());
    m->materials.resize(1);
    // Comes last, when the arrays, the face count and the one material that the faces refer to are
    // in place.
    m->BuildBuffers();
    return m;
}

// The vertex index of a point of a row mesh.
int vertex_at(const Vector& p)
{
    // Rounds rather than cuts, so that 29.9999 still reads as vertex 3. The result means something
    // only for points that lie on a vertex; one halfway along an edge would be rounded to an end
    // without notice.
    return int(std::lround(p.x / 10.0f));
}

// The effects added to the live list since `from`.
template <typename T>
std::vector<T*> added_since(std::size_t from)
{
    // Works by position in the list: it counts on new effects going to the end and on nothing
    // before `from` being removed in between.
    std::vector<T*> out;
    for (std::size_t i = from; i < effect_list.Effects().size(); ++i)
        if (auto* e = dynamic_cast<T*>(effect_list.Effects()[i])) out.push_back(e);
    return out;
}

// Keeps the clock and the random numbers under the test's control, since arcs, discharges and
// streams depend on both, and remembers how many effects were alive before the test so that its
// own can be told apart and removed.
class SurfaceEffects : public ModelFileTest {
  protected:
    void SetUp() override
    {
        platform_clock_set_manual(100000);
        saved_rand = game_rand_state();
        live = effect_list.Count();
    }
    void TearDown() override
    {
        // Destroyed here and not with the fixture object, whose members go only after the whole
        // TearDown, the base part included.
        node.reset();
        platform_clock_set_real();
        game_rand_set_state(saved_rand);
        ModelFileTest::TearDown();
    }
    void make(const char* mesh_name, int vertices)
    {
        // Assigning destroys the previous node, so a test may call make() again for a second mesh;
        // pointers to the old node are dead from then on.
        node = std::make_unique<ModelNode>();
        node->SetMesh(row_mesh(mesh_name, vertices));
    }
    std::unique_ptr<ModelNode> node;
    std::uint32_t saved_rand = 0;
    std::size_t live = 0;
};

} // namespace

TEST(BoltArcMath, RandomBelowAndTheCurves)
{
    const std::uint32_t saved = game_rand_state();
    game_srand(7);
    const std::uint64_t draws = game_rand_draws();
    // Zero and 32767 both lie outside the accepted range. They give 0 and leave the sequence where
    // it was, so such a call does not shift later draws.
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBelow(32767), 0);
    EXPECT_EQ(game_rand_draws(), draws) << "out of range takes no draw";
    game_srand(7);
    const int r = game_rand();
    game_srand(7);
    // The draw is divided, not taken modulo: 32767 / 10 + 1 = 3277, and a draw of 32767 gives
    // 32767 / 3277 = 9, so the result stays below 10.
    EXPECT_EQ(RandomBelow(10), r / (32767 / 10 + 1));
    game_rand_set_state(saved);

    // The points lie on the x axis and the tangents along y, so each coordinate checks its own
    // pair of weights.
    const Vector p0(1, 0, 0), m0(0, 2, 0), p1(3, 0, 0), m1(0, -2, 0);
    struct Case {
        float t;
        Vector hermite;
        float catmull_x;
    };
    // h00 = 0.93925, h10 = 0.108375, h01 = 0.06075, h11 = -0.019125 at t = 0.15.
    for (const Case& c : {Case{0.0f, p0, 1.0f}, Case{0.15f, Vector(1.1215f, 0.255f, 0.0f), 1.33225f},
                          Case{1.0f, p1, 5.0f}}) {
        // At t = 0.15: x = 0.93925 * 1 + 0.06075 * 3 = 1.1215 and y = 0.108375 * 2 + 0.019125 * 2
        // = 0.255. At 0 and 1 the curve meets its end points.
        const Vector h = HermitePoint(p0, m0, p1, m1, c.t);
        EXPECT_NEAR(h.x, c.hermite.x, 1e-4f) << c.t;
        EXPECT_NEAR(h.y, c.hermite.y, 1e-4f) << c.t;
        // The tangents are unit length: (1, 0, 0) at both ends here.
        const Vector cr = CatmullRomPoint(Vector(0, 0, 0), Vector(1, 0, 0), Vector(5, 0, 0), Vector(9, 0, 0), c.t);
        // The curve runs from the second point to the third, x = 1 to 5: 0.93925 + 0.108375 + 5 *
        // 0.06075 - 0.019125 = 1.33225. Tangents that were not brought to unit length would give
        // another value here.
        EXPECT_NEAR(cr.x, c.catmull_x, 1e-4f) << c.t;
    }
}

TEST_F(SurfaceEffects, TheArcWalksOverTheHullAndJumpsAfterItsPeriod)
{
    make("hull", 12);
    game_srand(1234);
    node->SetBoltArc(true);
    // -1 stands for "jump at the next draw"; switching the arc on does not yet choose any
    // vertices.
    EXPECT_EQ(node->arc_period, -1);
    // The first jump picks both ends and the period, then displaces the nine middle keys.
    game_srand(1234);
    // The order of these three calls mirrors the draws inside DrawBoltArc: start, end, period.
    // Another order there would change every arc for a given seed.
    const int from = RandomBelow(node->GetMesh()->vertex_count);
    const int to = RandomBelow(node->GetMesh()->vertex_count);
    const int period = RandomBelow(10) * 50 + 300;
    // Seeded again so that DrawBoltArc meets the same numbers as the three calls above.
    game_srand(1234);
    node->DrawBoltArc();
    EXPECT_EQ(node->arc_from_vertex, from);
    EXPECT_EQ(node->arc_to_vertex, to);
    EXPECT_EQ(node->arc_period, period);
    EXPECT_EQ(vertex_at(node->beam_points[0]), from);
    EXPECT_EQ(vertex_at(node->beam_points[20]), to);

    // The next jump starts where the arc ended, at the draw after the period ran out.
    std::set<int> periods{period};
    // One millisecond short of the period; the single one added below reaches it exactly, which is
    // enough to end it.
    platform_clock_advance(std::uint32_t(period - 1));
    node->DrawBoltArc();
    EXPECT_EQ(node->arc_period, period) << "still running";
    platform_clock_advance(1);
    node->DrawBoltArc();
    EXPECT_EQ(node->arc_period, -1) << "the period ended: the next draw jumps";
    EXPECT_EQ(node->arc_from_vertex, from) << "no jump yet";
    // Ending and jumping take two draws: the one before only set the period to -1, this one picks
    // the new end and period.
    node->DrawBoltArc();
    EXPECT_EQ(node->arc_from_vertex, to);
    EXPECT_NE(node->arc_period, -1);
    for (int i = 0; i < 40; ++i) {
        // Forces a jump without waiting for the clock, to gather many periods quickly.
        node->arc_period = -1;
        node->DrawBoltArc();
        periods.insert(node->arc_period);
    }
    // The limits follow from RandomBelow(10) * 50 + 300: 0 gives 300 and 9 gives 750.
    for (int p : periods) {
        EXPECT_GE(p, 300);
        EXPECT_LE(p, 750);
        EXPECT_EQ(p % 50, 0);
    }
}

TEST_F(SurfaceEffects, TurretMeshesShowNoArc)
{
    // The name counts from its start and without regard to case: TURRET2 and turretbase are left
    // out, while bigturret, which has the word further in, keeps its arc.
    for (const auto& [name, shown] : {std::pair{"TURRET2", false}, std::pair{"turretbase", false},
                                      std::pair{"bigturret", true}}) {
        make(name, 6);
        node->SetBoltArc(true);
        node->DrawBoltArc();
        // A start vertex of zero or more shows that a jump took place; on the turret meshes it
        // stays negative.
        EXPECT_EQ(node->arc_from_vertex >= 0, shown) << name;
    }
}

TEST_F(SurfaceEffects, DischargesRunBetweenNeighbouringVertices)
{
    make("hull", 4);
    // Set by hand to the extent of the row, whose last vertex stands at x = 30.
    node->box_max = Vector(30, 0, 0);
    node->SetElectricity(true);
    game_srand(99);
    std::set<std::pair<int, int>> pairs;
    int made = 0;
    for (int frame = 0; frame < 400; ++frame) {
        const std::size_t before = effect_list.Count();
        made += node->SpawnElectricity();
        for (ElectricityEffect* e : added_since<ElectricityEffect>(before)) {
            // The discharge sits at the higher vertex and ends at the lower, so the pairs come out
            // as (i, i + 1).
            pairs.insert({vertex_at(e->settings.end_point), vertex_at(e->transform.offset)});
            EXPECT_EQ(e->kind, 10);
            EXPECT_EQ(e->texture_name, "beam19.tga");
            EXPECT_EQ(e->transform.parent_node, node.get());
            EXPECT_LE(e->settings.thickness, 0.3f);
            EXPECT_GE(e->settings.alpha_speed, 10.0f);
            EXPECT_FLOAT_EQ(e->settings.anim_strength, 0.3f);
        }
    }
    EXPECT_GT(made, 10);
    // 400 frames at one in ten make about 40; the limits leave room on both sides, and more than
    // ten discharges are enough here to meet all three pairs.
    EXPECT_LT(made, 80) << "about one frame in ten";
    EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}}));
    // Three vertices or fewer: none.
    make("small", 3);
    node->SetElectricity(true);
    // Four vertices, as in the row above, are thus the smallest mesh that discharges.
    for (int frame = 0; frame < 100; ++frame) EXPECT_EQ(node->SpawnElectricity(), 0);
    while (effect_list.Count() > live) effect_list.Remove(effect_list.Effects().back());
}

TEST_F(SurfaceEffects, ASecondSpiralEndsTheFirst)
{
    make("hull", 4);
    ModelNode* child = new ModelNode;
    child->SetMesh(row_mesh("arm", 4));
    node->AddChild(child);

    EXPECT_TRUE(node->SpawnSpiral(true));
    // The node points at its current spiral only; an earlier one has to be held by the test to be
    // looked at later.
    SpiralEffect* first = node->spiral_effect;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->particles.size(), 600u);
    EXPECT_EQ(first->kind, 20);
    EXPECT_EQ(first->texture_name, "particle_fire1.tga");
    EXPECT_FLOAT_EQ(first->transform.offset.y, 0.7f);
    EXPECT_EQ(first->transform.parent_node, node.get()) << "bound on a root";
    EXPECT_EQ(first->settings.continuous, 1u);

    node->SpawnSpiral(true);
    // The old effect is still in the list and may be read: a new spiral clears its continuous flag
    // but does not delete it.
    EXPECT_EQ(first->settings.continuous, 0u) << "the first is let go, not left running";
    ASSERT_NE(node->spiral_effect, first);
    SpiralEffect* second = node->spiral_effect;
    node->SpawnSpiral(false);
    // Switching off twice is allowed; the second call finds no spiral and changes nothing.
    node->SpawnSpiral(false);
    EXPECT_EQ(second->settings.continuous, 0u);
    EXPECT_EQ(node->spiral_effect, nullptr);

    child->SpawnSpiral(true);
    EXPECT_EQ(child->spiral_effect->transform.parent_node, nullptr) << "not bound below a root";
    child->SpawnSpiral(false);
    while (effect_list.Count() > live) effect_list.Remove(effect_list.Effects().back());
}

TEST_F(SurfaceEffects, TheStreamBurstsOnTheFrameAfterEachRefill)
{
    make("hull", 4);
    ModelNode* child = new ModelNode;
    child->SetMesh(row_mesh("arm", 4));
    node->AddChild(child);
    node->box_max = Vector(10, 10, 10);
    child->box_max = Vector(2, 2, 2);
    // Entry 9 serves as the centre of a part. With centres at x = 10 and x = 0 the midpoint is 5,
    // and the child has the smaller box.
    node->world_corners[9] = Vector(10, 0, 0);
    child->world_corners[9] = Vector(0, 0, 0);
    stream_budget_reset();

    struct Case {
        float period;
        std::vector<int> burst_frames;
    };
    // Frames every 100 ms; the first root call starts the refill clock.
    for (const Case& c : {Case{1000.0f, {12, 23}}, Case{0.0f, {}}, Case{-5.0f, {}}}) {
        // The budget is shared by all nodes and not kept in one of them, so what a case leaves
        // over would move the bursts of the next.
        stream_budget_reset();
        // Of these values, 5 is the number of sparks, 3 their speed and 1.5 the gravity, which
        // reaches the effect with its sign turned.
        node->SetStream(true, 5.0f, c.period, 3.0f, 0.5f, 0.2f, 1.5f, "spark.tga");
        std::vector<int> bursts;
        for (int frame = 0; frame < 25; ++frame) {
            // Taken before both calls, so a burst counts for this frame whether the child or the
            // root made it.
            const std::size_t before = effect_list.Count();
            child->EmitStream();
            node->EmitStream();
            const auto made = added_since<SparksEffect>(before);
            if (!made.empty()) bursts.push_back(frame);
            for (SparksEffect* e : made) {
                EXPECT_EQ(e->particles.size(), 5u);
                EXPECT_FLOAT_EQ(e->settings.gravity, -1.5f);
                EXPECT_FLOAT_EQ(e->settings.speed, 3.0f);
                EXPECT_EQ(e->texture_name, "spark.tga");
                EXPECT_EQ(e->transform.parent_node, nullptr);
                // Between the two centres, nearer the smaller part.
                EXPECT_GT(e->transform.offset.x, 0.0f);
                EXPECT_LT(e->transform.offset.x, 5.0f);
            }
            platform_clock_advance(100);
        }
        // At 100 ms a frame, frame 11 is the first more than 1000 ms after the start. The refill
        // falls there and the burst on frame 12; counted again from 11, the next pair is 22 and
        // 23. A period of zero or less gives no burst.
        EXPECT_EQ(bursts, c.burst_frames) << c.period;
    }
    while (effect_list.Count() > live) effect_list.Remove(effect_list.Effects().back());
}

TEST_F(SurfaceEffects, EachAttachmentReplacesThePreviousOne)
{
    make("hull", 4);
    // The direction (0, 0, 5) is brought to unit length, hence the z of 1 below.
    node->AttachSparks(Vector(1, 2, 3), Vector(0, 0, 5), "fire.tga", true, 40, 2.0f, 0.5f, 0.1f, true, 80.0f);
    auto* sparks = dynamic_cast<SparksEffect*>(node->attached_particle_effect);
    ASSERT_NE(sparks, nullptr);
    EXPECT_EQ(sparks->particles.size(), 40u);
    EXPECT_TRUE(sparks->settings.use_direction);
    EXPECT_FLOAT_EQ(sparks->settings.direction.z, 1.0f);
    EXPECT_TRUE(sparks->settings.always_alive);
    EXPECT_FLOAT_EQ(sparks->settings.gravity, 0.0f);
    EXPECT_FLOAT_EQ(sparks->settings.decay_speed, 80.0f);
    EXPECT_EQ(sparks->transform.parent_node, node.get());
    EXPECT_EQ(effect_list.Count(), live + 1);

    ModelNode::SmokeAttachment smoke;
    smoke.direction = Vector(0, 4, 0);
    smoke.wind_strength = 3.0f;
    smoke.count = 12;
    smoke.texture = "smoke.tga";
    node->AttachSmoke(smoke);
    // The sparks are gone and the smoke is the one effect added (the smoke may take the freed sparks'
    // address, so the list is read by kind).
    EXPECT_TRUE(added_since<SparksEffect>(live).empty());
    auto* puff = dynamic_cast<SmokeEffect*>(node->attached_particle_effect);
    ASSERT_NE(puff, nullptr);
    EXPECT_EQ(added_since<SmokeEffect>(live), std::vector<SmokeEffect*>{puff});
    // The wind is the unit direction times its strength: (0, 4, 0) becomes (0, 1, 0), times 3.
    EXPECT_FLOAT_EQ(puff->settings.wind_direction.y, 3.0f);
    EXPECT_EQ(puff->transform.parent_node, nullptr) << "unbound without the flag";
    EXPECT_EQ(effect_list.Count(), live + 1);

    ModelNode::LaserAttachment laser;
    laser.position = Vector(1, 0, 0);
    laser.direction = Vector(0, 0, 2);
    laser.length = 50.0f;
    laser.flare_texture = "flare.tga";
    node->AttachLaser(laser);
    auto* beam = dynamic_cast<LaserEffect*>(node->attached_particle_effect);
    ASSERT_NE(beam, nullptr);
    // The end is the unit direction times the length, (0, 0, 1) * 50; the 2 in the direction does
    // not double the beam.
    EXPECT_FLOAT_EQ(beam->settings.end_point.z, 50.0f);
    EXPECT_FLOAT_EQ(beam->settings.end_alpha, 0.0f);
    EXPECT_EQ(beam->settings.flare_texture, "") << "no flare asked for";
    EXPECT_EQ(beam->transform.parent_node, node.get());

    // Takes the effect out of the list at once as well as clearing the pointer, so the count is
    // back where the test began.
    node->DropAttachedEffect();
    EXPECT_EQ(node->attached_particle_effect, nullptr);
    EXPECT_EQ(effect_list.Count(), live);
}
