// The particle effect base: its particles and restart, its placement on a parent, its definition keys,
// the helpers, and the holder slot that an effect clears when it dies.
#include "effect_fixture.h"

#include "models/effect_link.h"
#include "models/model_node.h"

#include <cmath>
#include <new>

namespace {

using ParticleBase = EffectTest;

// Every caller takes over the effect it gets back, either in a unique_ptr or by handing it to
// effect_list. The fixed place (1, 2, 3) is what the position checks build on: a parent moved to x
// = 10 puts the effect at x = 11.
ParticleEffect* plain(int count, const char* texture = "")
{
    return new ParticleEffect(count, Vector(1.0f, 2.0f, 3.0f), 0, texture, 0);
}

TEST_F(ParticleBase, RestartBringsEveryParticleToLifeAtThePlace)
{
    // Construction only sizes the arrays, one quad per particle. The particles stay dead until
    // LoadTexture restarts them, which it does here even though the texture name is empty.
    std::unique_ptr<ParticleEffect> e(plain(5));
    ASSERT_EQ(e->particles.size(), 5u);
    ASSERT_EQ(e->quads.size(), 5u);
    for (const Particle& p : e->particles) EXPECT_FALSE(p.alive());
    // Update answers whether the effect still has something alive. The list deletes an effect on a
    // false answer, so an effect must be restarted before its first frame.
    EXPECT_FALSE(e->Update()) << "nothing lives before the restart";
    e->LoadTexture();
    for (const Particle& p : e->particles) {
        EXPECT_TRUE(p.alive());
        EXPECT_GE(p.alpha, 55.0f);
        EXPECT_LE(p.alpha, 254.0f);
        EXPECT_GE(p.size, 1.0f);
        EXPECT_LE(p.size, 11.0f);
        EXPECT_EQ(p.position.x, 1.0f);
        // The top byte of the colour repeats the alpha with its fraction cut off, so an alpha of
        // 200.7 is stored as 200.
        EXPECT_EQ(p.colour >> 24, std::uint32_t(p.alpha));
    }
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(e->Update());
    // Still 5 after three updates, so the count is taken afresh each time; one that added up would
    // read 15.
    EXPECT_EQ(e->live_count, 5);

    e->SetParticleCount(3);
    EXPECT_EQ(e->particles.size(), 3u);
    EXPECT_TRUE(e->particles[2].alive()) << "the first three are kept";
    // Particle 4 was alive before the shrink to 3. Growing again does not bring its old state
    // back, so added particles stay dead until the next restart.
    e->SetParticleCount(5);
    EXPECT_FALSE(e->particles[4].alive()) << "new ones are zeroed";
    EXPECT_EQ(e->particles[4].size, 0.0f);
    // Here 0 means "leave the count alone". That differs from a definition section without
    // NumParticles, which empties the effect.
    e->SetParticleCount(0);
    EXPECT_EQ(e->particles.size(), 5u) << "0 changes nothing";
}

TEST_F(ParticleBase, EffectWithoutLiveParticlesIsDeletedOnItsFirstUpdate)
{
    ParticleEffect* empty = effect_list.Add(plain(0));
    ParticleEffect* running = effect_list.Add(plain(2));
    running->LoadTexture();
    ParticleEffect* slot = empty;
    // The effect remembers the variable and not just its value, which is how it can clear it
    // later. The variable therefore has to stay in place until the effect is gone.
    empty->SetHolder(slot);
    Frame(1000);
    EXPECT_EQ(slot, nullptr) << "the holder slot was cleared";
    EXPECT_TRUE(effect_list.Contains(running));
}

TEST_F(ParticleBase, StalePointerOfAFinishedEffectRemovesNothing)
{
    // A creator keeps its effect in a slot; the list deletes the effect when it finishes, and a new effect
    // may be made at the same address. Removing through the slot afterwards must not touch the new one.
    ParticleEffect* kept = effect_list.Add(plain(0));
    // The pointer serves as its own holder, so after the frame it reads null instead of naming
    // freed memory.
    kept->SetHolder(kept);
    Frame(1000);
    ASSERT_EQ(kept, nullptr);
    ParticleEffect* other = effect_list.Add(plain(1));
    other->LoadTexture();
    effect_list.Remove(kept);
    EXPECT_TRUE(effect_list.Contains(other));

    // A slot that names another effect by then is left alone.
    ParticleEffect* first = effect_list.Add(plain(1));
    ParticleEffect* slot = first;
    first->SetHolder(slot);
    // The slot now names the second effect. When the first one dies it clears the slot only if the
    // slot still names it, so the newer pointer survives.
    slot = other;
    effect_list.Remove(first);
    EXPECT_EQ(slot, other);
}

TEST_F(ParticleBase, DefinitionSetsTextureBlendAndCount)
{
    // Blend names are matched without regard to case, and 1 is alpha blending while 0 is additive.
    // A section without BlendMode keeps the blend the effect had, but one without NumParticles
    // gives 0 particles. A count of -1 becomes 0, and 70000 is cut to 65536.
    LoadDefinitions("[o.Manual.count]\nNumParticles=4\nTexture=missing.tga\n"
                    "[o.Manual.alpha]\nNumParticles=1\nBlendMode=alphablend\n"
                    "[o.Manual.add]\nNumParticles=1\nBlendMode=AddAlpha\n"
                    "[o.Manual.none]\nTexture=x.tga\n"
                    "[o.Manual.negative]\nNumParticles=-1\n"
                    "[o.Manual.huge]\nNumParticles=70000\n");
    struct Case {
        const char* instance;
        int start_blend;
        int blend;
        std::size_t count;
    };
    for (const Case& c : {Case{"count", 1, 1, 4}, {"alpha", 0, 1, 1}, {"add", 1, 0, 1}, {"none", 0, 0, 0},
                          {"negative", 0, 0, 0}, {"huge", 0, 0, 65536}}) {
        SCOPED_TRACE(c.instance);
        // The effect starts with 2 particles, a count that none of the cases expects, so each
        // result must come from the definition.
        std::unique_ptr<ParticleEffect> e(new ParticleEffect(2, Vector(), c.start_blend, "old.tga", 0));
        EXPECT_EQ(e->ReadDefinition("o", c.instance), 0);
        EXPECT_EQ(e->blend_mode, c.blend);
        EXPECT_EQ(e->particles.size(), c.count);
        EXPECT_EQ(e->texture_id, -1) << "an unreadable texture draws untextured";
    }
    std::unique_ptr<ParticleEffect> e(new ParticleEffect(2, Vector(), 1, "old.tga", 0));
    // A missing section returns -1 before anything is changed: texture and count stay as they were
    // constructed.
    EXPECT_EQ(e->ReadDefinition("o", "nothing"), -1);
    EXPECT_EQ(e->texture_name, "old.tga");
    EXPECT_EQ(e->particles.size(), 2u);

    // A section without a count leaves the effect gone after one update.
    ParticleEffect* listed = effect_list.Add(new ParticleEffect(3, Vector(), 0, "", 0));
    // The three particles are alive before the definition is read, so the deletion below can only
    // come from the section dropping them.
    listed->LoadTexture();
    listed->ReadDefinition("o", "none");
    Frame(1000);
    EXPECT_FALSE(effect_list.Contains(listed));

    std::unique_ptr<ParticleEffect> written(new ParticleEffect(3, Vector(), 1, "tex.tga", 0));
    // The base effect files its sections under the type name "Manual", the same middle part that
    // the sections read above carry. Numbers are stored as text, hence the string "3".
    written->WriteDefinition("w", "x");
    EffectSection* s = EffectDefinitionStore::FindSection("w", "Manual", "x");
    EXPECT_STREQ(EffectDefinitionStore::GetString(s, "Texture"), "tex.tga");
    EXPECT_STREQ(EffectDefinitionStore::GetString(s, "BlendMode"), "AlphaBlend");
    EXPECT_STREQ(EffectDefinitionStore::GetString(s, "NumParticles"), "3");
}

TEST_F(ParticleBase, PlacementFollowsNodeAndKeepsTheLastPlaceOfAGoneLink)
{
    ModelNode node;
    node.last_world_tm.SetTranslation(Vector(10.0f, 0.0f, 0.0f));
    std::unique_ptr<ParticleEffect> on_node(plain(0));
    // Setting the parent places the effect at once: 10 from the node plus its own 1 gives 11.
    // Later moves of the node show only after FollowParent, which reads the node again, so the
    // node must outlive the effect.
    on_node->transform.SetParentNode(&node);
    EXPECT_EQ(on_node->transform.world_position.x, 11.0f);
    node.last_world_tm.SetTranslation(Vector(20.0f, 0.0f, 0.0f));
    on_node->FollowParent();
    EXPECT_EQ(on_node->transform.world_position.x, 21.0f);

    // The link is counted by its holders and goes with the last of them, so it must not be deleted
    // here or put in a unique_ptr.
    auto* link = new EffectLink(&node, 0);
    {
        std::unique_ptr<ParticleEffect> on_link(plain(0));
        on_link->transform.SetParentHandle(link);
        EXPECT_EQ(link->count, 1);
        EXPECT_EQ(on_link->transform.world_position.x, 21.0f);
        // After Detach the link no longer leads to the node. FollowParent then keeps the last
        // place, x = 21, where following the node would have given 51.
        link->Detach();
        node.last_world_tm.SetTranslation(Vector(50.0f, 0.0f, 0.0f));
        on_link->FollowParent();
        EXPECT_EQ(on_link->transform.world_position.x, 21.0f) << "the node has gone: the effect stays";
        EXPECT_EQ(on_link->transform.world_position.y, 2.0f);
    } // the last holder lets the link go (the sanitizer build sees a leak otherwise)

    Matrix m;
    m.SetTranslation(Vector(0.0f, 100.0f, 0.0f));
    std::unique_ptr<ParticleEffect> on_matrix(plain(0));
    on_matrix->transform.SetParentMatrix(&m);
    EXPECT_EQ(on_matrix->transform.world_position.y, 102.0f);
}

// The value 0.49999997 catches rounding by adding 0.5 and truncating: that sum rounds up to 1.0 in
// float and would give 1. The value 8388607.5 is the largest float that still has a half.
TEST_F(ParticleBase, RoundingAndRandomDirections)
{
    // Halves go to the even neighbour on both sides of 2^22, where the quick rounding hands over to the
    // library's.
    for (auto [in, out] : {std::pair{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {254.6f, 255},
                           {0.49999997f, 0}, {-2.5f, -2}, {4194303.5f, 4194304}, {-4194302.5f, -4194302},
                           {4194304.5f, 4194304}, {4194305.5f, 4194306}, {8388607.5f, 8388608}, {1.0e9f, 1000000000}})
        EXPECT_EQ(round_to_int(in), out) << in;
    // A step of 1/16 is exact in binary, so the loop lands on every half in the range without
    // drift. nearbyint in its default mode also sends halves to the even neighbour.
    for (float f = -300.0f; f < 300.0f; f += 0.0625f) ASSERT_EQ(round_to_int(f), int(std::nearbyint(f))) << f;
    // The bounds start crossed over, so the first sample sets both of them.
    float low = 1.0f, high = -1.0f;
    for (int i = 0; i < 2000; ++i) {
        Vector d;
        random_direction(d, 123.0f);
        EXPECT_NEAR(d.Length(), 1.0f, 1e-5f);
        low = std::min(low, d.z);
        high = std::max(high, d.z);
    }
    // With directions spread evenly over the sphere, z is uniform between -1 and 1, and about 10
    // of the 2000 samples fall beyond each bound. A generator that misses the poles fails here.
    EXPECT_LT(low, -0.99f);
    EXPECT_GT(high, 0.99f);
}

// Quads face the camera of the view they are built under, also when the views change back and forth
// between effects and frames.
TEST_F(ParticleBase, QuadsFollowEachViewTheyAreBuiltUnder)
{
    std::unique_ptr<ParticleEffect> e(plain(1));
    e->LoadTexture();
    // The restart gives a random size, so this has to come after LoadTexture. A size of 2 puts the
    // corners 1 unit from the centre along each axis.
    e->particles[0].size = 2.0f;
    Matrix turned;
    turned.RotateAxis(Vector(0.0f, 1.0f, 0.0f), 90.0f);
    turned.SetTranslation(Vector(5.0f, 0.0f, 40.0f));
    const Matrix straight;
    // The quad is returned by value because the next build overwrites it. Push and pop keep one
    // view from leaking into the next.
    auto build = [&](const Matrix& view) {
        device->PushWVM();
        device->SetWVM(view);
        e->BuildVertices();
        device->PopWVM();
        return e->quads[0];
    };
    const ParticleQuad a = build(straight);
    EXPECT_EQ(a.corners[0].x, 0.0f) << "(-1, -1) from the particle at (1, 2, 3)";
    EXPECT_EQ(a.corners[0].y, 1.0f);
    EXPECT_EQ(a.corners[2].z, 3.0f);
    const ParticleQuad b = build(turned);
    EXPECT_NEAR(b.corners[0].x, 1.0f, 1e-5f) << "turned a quarter about y: the quad lies across x";
    EXPECT_NEAR(std::fabs(b.corners[0].z - 3.0f), 1.0f, 1e-5f);
    // Going back to the first view must give exactly the first corners; axes kept over from the
    // turned view would show up here.
    const ParticleQuad c = build(straight);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(c.corners[k].x, a.corners[k].x) << k;
        EXPECT_EQ(c.corners[k].y, a.corners[k].y) << k;
        EXPECT_EQ(c.corners[k].z, a.corners[k].z) << k;
    }
}

TEST_F(ParticleBase, CreatorHelpersShapeSparksAndIgnoreOtherKinds)
{
    LoadDefinitions("[model.Sparks.burn]\nNumParticles=10\nTexture=fire.tga\nSpeed=2\nSize=3\nVariation=4\n");
    ParticleEffect* e = sparks_effect_create(Vector(1.0f, 2.0f, 3.0f), "particle_fire1.tga");
    ASSERT_NE(e, nullptr);
    std::unique_ptr<ParticleEffect> owned(e);
    EXPECT_EQ(e->kind, 1);
    EXPECT_EQ(e->particles.size(), 1u);
    particle_effect_read_definition(e, "model", "burn");
    EXPECT_EQ(e->texture_name, "fire.tga");
    // The count comes from the definition just read, so scaling must follow reading; the other way
    // round, the definition would overwrite the scaled count.
    particle_effect_scale_count(e, 0.52f);
    EXPECT_EQ(e->particles.size(), 5u) << "10 x 0.52, truncated";
    // Setting names ignore case, and the factor multiplies the current value: size 3 x 5 = 15, and
    // speed 2 x 0.5 = 1. Variation is not named, so it keeps the 4 from the definition.
    particle_effect_scale_setting(e, "size", 5.0f);
    particle_effect_scale_setting(e, "Speed", 0.5f);
    particle_effect_scale_setting(e, "InitEnergyMax", 9.0f);
    sparks_effect_set_direction(e, Vector(0.0f, 0.0f, -1.0f));
    sparks_effect_set_extras(e, 1.8f, 25.0f);
    // The cast is valid only because sparks_effect_create made this effect; a plain effect has no
    // such settings.
    const SparksSettings& s = static_cast<SparksEffect*>(e)->settings;
    EXPECT_EQ(s.size, 15.0f);
    EXPECT_EQ(s.speed, 1.0f);
    EXPECT_EQ(s.variation, 4.0f);
    EXPECT_EQ(s.direction.z, -1.0f);
    EXPECT_EQ(s.turbulence, 1.8f);
    EXPECT_EQ(s.alpha_flicker, 25.0f);

    // On a plain effect the sparks helpers must do nothing, since it lacks the fields they write.
    // The calls with a null effect only have to return.
    std::unique_ptr<ParticleEffect> base(plain(2));
    particle_effect_scale_setting(base.get(), "Size", 2.0f);
    sparks_effect_set_extras(base.get(), 1.0f, 1.0f);
    EXPECT_FALSE(particle_effect_set_texture(base.get(), "missing.tga"));
    particle_effect_read_definition(nullptr, "model", "burn");
    particle_effect_scale_count(nullptr, 2.0f);

    // This effect has no particles yet. Put in the list like this, it would be deleted on its
    // first update.
    std::unique_ptr<ParticleEffect> made(create_plain_effect(Vector(), "name", 7));
    EXPECT_EQ(made->kind, 7);
    EXPECT_EQ(made->texture_name, "name");
    EXPECT_TRUE(made->particles.empty());
}

} // namespace
