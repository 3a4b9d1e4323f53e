// Breaking a model apart: the seeded start of each part, the clocks that separate them, their flight
// and fade, the reset, and the explosion points read from an explosion definition text.
#include "model_fixture.h"

#include "core/game_random.h"
#include "core/render_switches.h"
#include "effects/explosion_emitter.h"
#include "effects/special_fx_manager.h"
#include "models/breakup.h"

#include <cmath>
#include <sstream>

namespace {

// hull (half 1) with body_left at x = -3 (which holds gun at z = 2) and wing at x = 3, y = -2.
ModelSource ship()
{
    // Depth first, the parts come as body_left, gun, wing. The tests that replay random draws and
    // the list of emitters rely on that order.
    ModelSource s;
    s.root = placed_box_node("hull", 0, 0, 0, 1.0f);
    s.root.children.push_back(placed_box_node("body_left", -3, 0, 0));
    s.root.children[0].children.push_back(placed_box_node("gun", -3, 0, 2));
    s.root.children.push_back(placed_box_node("wing", 3, -2, 0));
    return s;
}

// Every test gets a freshly read tree with its matrices updated once. The particle switch is
// global, so its value is saved here and put back afterwards.
class Breakup : public ModelFileTest {
  protected:
    void SetUp() override
    {
        root = read_model(model_file_write(ship()));
        ASSERT_NE(root->GetMesh(), nullptr);
        root->UpdateMatrices(0.0f);
        saved_switch = render_switches[SWITCH_EXPLODING_CHILD_PARTICLE_FX];
    }
    void TearDown() override
    {
        render_switches[SWITCH_EXPLODING_CHILD_PARTICLE_FX] = saved_switch;
        root.reset();
        ModelFileTest::TearDown();
    }
    ModelNode* node(const char* name) { return root->FindNodeByMeshName(name); }
    static int points(const ModelNode* n)
    {
        int count = 0;
        // A tag counts as an explosion point only if it has four corners and this value; other
        // tags, such as plain animations, are passed over.
        for (const ModelNodeTag* t = n->tags; t; t = t->next) count += t->vector_count == 4 && t->value == 0xFFFCFC54u;
        return count;
    }

    std::unique_ptr<ModelNode> root;
    std::uint8_t saved_switch = 0;
};

} // namespace

TEST_F(Breakup, EachPartTakesItsDrawsInTreeOrder)
{
    game_srand(1234);
    root->StartBreakup();
    game_srand(1234);
    for (const char* name : {"body_left", "gun", "wing"}) {
        SCOPED_TRACE(name);
        ModelNode* n = node(name);
        // The threshold lies in 0 to 14999 and the spin in -50 to 49.
        const int threshold = game_rand() % 15000;
        const int spin = game_rand() % 100 - 50;
        // Kept in variables because the axis takes the draws in reverse: first draws of 1, 2, 3
        // would give (3, 2, 1) before it is normalized.
        const int r1 = game_rand(), r2 = game_rand(), r3 = game_rand();
        Vector axis{float(r3), float(r2), float(r1)};
        axis.Normalize();
        EXPECT_EQ(n->breakup_threshold, threshold);
        EXPECT_EQ(n->breakup_spin_rate, float(spin));
        EXPECT_FLOAT_EQ(n->breakup_spin_axis.x, axis.x);
        EXPECT_FLOAT_EQ(n->breakup_spin_axis.z, axis.z);
        // 1 marks a part as broken but not yet moving; 0 is the unbroken state.
        EXPECT_EQ(n->breakup_clock, 1);
    }
    EXPECT_EQ(root->breakup_threshold, 0) << "the root takes no draws";
    EXPECT_EQ(root->breakup_clock, 1);
    // The part leaves along the line between the box centres, at its box size per ten seconds.
    const ModelNode* wing = node("wing");
    EXPECT_FLOAT_EQ(wing->breakup_position.x, 3.0f);
    EXPECT_FLOAT_EQ(wing->breakup_position.y, -2.0f) << "without gravity a part may start below";
    Vector size = wing->box_max;
    size.Subtract(wing->box_min);
    EXPECT_NEAR(wing->breakup_velocity.Length(), size.Length(), 1e-4f);
    // Without this, two lengths of zero would also satisfy the check above.
    EXPECT_GT(size.Length(), 0.0f);
}

TEST_F(Breakup, PartsSeparateWhenTheirParentsClockPassesTheirThreshold)
{
    root->StartBreakup();
    // Set after StartBreakup, which draws random thresholds and would overwrite them.
    node("body_left")->breakup_threshold = 100;
    node("gun")->breakup_threshold = 50;
    node("wing")->breakup_threshold = 5000;
    // The root goes from 1 to 101. That is past 100, so body_left advances to 101 in the same
    // call, and gun, with its 50, follows its parent at once: parents are advanced before their
    // children.
    root->AdvanceBreakup(100);
    EXPECT_EQ(root->breakup_clock, 101);
    EXPECT_EQ(node("body_left")->breakup_clock, 101) << "moves once its parent's clock passed it";
    EXPECT_EQ(node("gun")->breakup_clock, 101);
    EXPECT_EQ(node("wing")->breakup_clock, 1);
    root->AdvanceBreakup(10);
    // The root stands at 111, far below the wing's 5000.
    EXPECT_EQ(node("wing")->breakup_clock, 1);

    // A root alone never separates, but its clock runs.
    ModelNode alone;
    alone.StartBreakup();
    alone.AdvanceBreakup(250);
    EXPECT_EQ(alone.breakup_clock, 251);

    // An unbroken tree does not move.
    root->ResetEffects();
    root->AdvanceBreakup(100);
    // A clock of 0 means unbroken, and AdvanceBreakup leaves it alone however much time it is
    // given.
    EXPECT_EQ(root->breakup_clock, 0);
    EXPECT_EQ(node("gun")->breakup_clock, 0);
}

TEST_F(Breakup, SeparatingPartsGetFireAndSmokeOnceWhenSwitchedOn)
{
    // A reference to the live list, so later sizes include whatever was registered meanwhile.
    const auto& live = SpecialFxManager::Instance()->live_emitters;
    const std::size_t before = live.size();
    root->StartBreakup();
    // With a threshold of 0, the root's clock of 11 after the first step releases every part.
    for (const char* name : {"body_left", "gun", "wing"}) node(name)->breakup_threshold = 0;
    render_switches[SWITCH_EXPLODING_CHILD_PARTICLE_FX] = 0;
    root->AdvanceBreakup(10);
    EXPECT_EQ(live.size(), before);
    root->StartBreakup();
    for (const char* name : {"body_left", "gun", "wing"}) node(name)->breakup_threshold = 0;
    render_switches[SWITCH_EXPLODING_CHILD_PARTICLE_FX] = 1;
    root->AdvanceBreakup(10);
    // A second step with the parts already moving: had they registered again, the total below
    // would exceed four.
    root->AdvanceBreakup(10);
    // A body part burns and smokes, the others smoke: registered once each.
    std::vector<std::string> made;
    for (const char* name : {"body_left", "gun", "wing"}) {
        const ModelNode* n = node(name);
        if (n->breakup_emitter) made.push_back(std::string(n->breakup_emitter->KindName()) + " " + name);
        if (n->node_emitter) made.push_back(std::string(n->node_emitter->KindName()) + " " + name);
    }
    EXPECT_EQ(made, (std::vector<std::string>{"fireball body_left", "node body_left", "node gun", "node wing"}));
    // One fireball and three smoke emitters; the root, which does not separate, adds none.
    EXPECT_EQ(live.size(), before + 4);
    auto* smoke = dynamic_cast<NodeEmitter*>(node("gun")->node_emitter);
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->capacity, 25);
    EXPECT_EQ(smoke->emit_timer, 2.0f) << "timed";
}

TEST_F(Breakup, PartsFlyStraightOrFallAndBounceAndFadeOut)
{
    ModelNode* wing = node("wing");
    // The state is written directly, without StartBreakup, so that the flight can be worked out by
    // hand.
    wing->breakup_position = Vector(1, 2, 0);
    wing->breakup_velocity = Vector(10, 0, 0);
    wing->breakup_spin_rate = 40;
    wing->breakup_clock = 15000;
    Matrix f = wing->BreakupFlight();
    // The clock is in milliseconds and the velocity per ten seconds: 1 + 10 * 15 * 0.1 = 16.
    EXPECT_FLOAT_EQ(f.GetTranslation().x, 1 + 10 * 15 * 0.1f);
    EXPECT_FLOAT_EQ(f.GetTranslation().y, 2);
    // Half gone after 15 s, which agrees with an even fade over 30 s. At 45 s that would be below
    // zero, so the check further down shows that it stops at 0.
    EXPECT_FLOAT_EQ(wing->alpha, 0.5f);
    wing->breakup_clock = 45000;
    // Called for its effect on alpha; the matrix is not needed.
    wing->BreakupFlight();
    EXPECT_EQ(wing->alpha, 0.0f);

    // With gravity 9.8: y = 2 - 0.098 t^2 reaches 0 after about 4.5 s.
    wing->breakup_gravity = 9.8f;
    wing->breakup_clock = 4000;
    f = wing->BreakupFlight();
    // 2 - 0.098 * 16 = 0.432, still above the ground, so the segment has not restarted.
    EXPECT_NEAR(f.GetTranslation().y, 2 - 0.098f * 16, 1e-4f);
    EXPECT_EQ(wing->breakup_segment_start, 0);
    wing->breakup_clock = 5000;
    f = wing->BreakupFlight();
    // At 5 s the fall would reach 2 - 0.098 * 25 = -0.45. The height is put just above zero
    // instead, and speed and spin are halved.
    EXPECT_FLOAT_EQ(f.GetTranslation().y, 0.00001f);
    EXPECT_EQ(wing->breakup_segment_start, 5000) << "the segment restarts at the bounce";
    EXPECT_FLOAT_EQ(wing->breakup_velocity.x, 5);
    EXPECT_FLOAT_EQ(wing->breakup_spin_rate, 20);
    // The new segment starts where the old speed brought the part, 1 + 10 * 5 * 0.1 = 6; halving
    // the speed first would give 3.5.
    EXPECT_FLOAT_EQ(wing->breakup_position.x, 1 + 10 * 5 * 0.1f);
}

TEST_F(Breakup, TheLeadComesFromTheMostNegativePictureDelay)
{
    for (const char* text : {"ANIMATE-FIRE,0,-3,0,100", "ANIMATE-SMOKE,0,2,0,100"}) {
        ModelNodeTag t;
        t.Parse(text);
        root->AddTag(t);
    }
    root->StartBreakup();
    // The delay of -3 seconds becomes a lead of 3000 ms, and the base is one more. The tag with a
    // delay of 2 does not count, nor do the root's tags reach the wing.
    EXPECT_EQ(root->breakup_lead, 3000);
    EXPECT_EQ(root->breakup_base, 3001);
    EXPECT_EQ(node("wing")->breakup_lead, 0);

    // The destruction starts the clock just before the lead.
    // The destruction starts the clock just before the lead, unless it is already below it; every
    // part falls.
    root->ResetEffects();
    model_start_breakup(root.get(), 0.65f, 9.8f);
    // The lead is 3000, so just before it is 2999; the clock of 1 is already lower and stays.
    EXPECT_EQ(root->breakup_clock, 1);
    EXPECT_EQ(node("wing")->breakup_gravity, 9.8f);
    EXPECT_EQ(node("gun")->scale, 0.65f);
    EXPECT_GT(node("wing")->breakup_position.y, 0.0f) << "with gravity a part starts above its parent";
    ModelNode alone;
    model_start_breakup(&alone, 1.0f, 0.0f);
    // With no tags the lead is 0 and the clock of 1 is past it, so it is put to 0 - 1 = -1.
    EXPECT_EQ(alone.breakup_clock, -1);
}

TEST_F(Breakup, ResetReturnsTheTreeToItsUnbrokenState)
{
    root->StartBreakup();
    // Thresholds stay below 15000, so a step of 20000 sets every part moving whatever was drawn.
    root->AdvanceBreakup(20000);
    node("wing")->alpha = 0.2f;
    root->ResetEffects();
    for (const char* name : {"hull", "body_left", "gun", "wing"}) {
        const ModelNode* n = node(name);
        EXPECT_EQ(n->breakup_clock, 0);
        EXPECT_EQ(n->breakup_threshold, 0);
        EXPECT_EQ(n->breakup_spin_axis.y, 1.0f);
        EXPECT_EQ(n->alpha, 1.0f);
    }
}

TEST_F(Breakup, ExplosionPointsComeFromTheNamedSection)
{
    // The box measures 8 by 8 by 4 and has its middle at (0, 2, 1).
    root->tag_box_min = Vector(-4, -2, -1);
    root->tag_box_max = Vector(4, 6, 3);
    std::istringstream xpl("[other.xpl]\n"
                           ",2,a.sparks.b,0,ANIMATE-XPL_A,0,0,0,100\n"
                           "\n"
                           "[Cruiser.XPL]\n"
                           "; a comment\n"
                           ",4,owner.shockwave.instance,1,ANIMATE-XPL_FIRE,0,-3,0,100\n"
                           "GUN,,x.Sparks.y,0,-XPL_GUN,1,0,0,50\n"
                           "wing,1,a.smoke.b,0,ANIMATE-XPL_W,0,0,0,100\n"
                           "wing,1,a.flames.b,0,ANIMATE-XPL_W,0,0,0,100\n"
                           "wing,1,nodots,0,ANIMATE-XPL_W,0,0,0,100\n"
                           "wing,1,a.smoke\n"
                           "\n"
                           "hull,9,a.sparks.b,0,ANIMATE-XPL_AFTER,0,0,0,100\n");
    // 1 reports that no section has the name, 0 that one was read. The same stream is handed in
    // each time, so the reader has to start from its beginning, even after reaching the end.
    EXPECT_EQ(root->ReadExplosionPoints(xpl, "nothing.xpl", true), 1);
    EXPECT_EQ(points(root.get()), 0);
    ASSERT_EQ(root->ReadExplosionPoints(xpl, "cruiser.xpl", true), 0);

    // The root line: a 4-unit square round the origin, moved to the middle of the tag box in y and z.
    ASSERT_EQ(points(root.get()), 1);
    const ModelNodeTag* t = root->tags;
    EXPECT_EQ(t->kind, TAG_ANIMATE);
    EXPECT_EQ(t->anim_delay, -3);
    EXPECT_EQ(t->size, 2.0f);
    // The dotted name is split: its first part goes to text2, its last to text, and the middle one
    // chooses the size.
    EXPECT_STREQ(t->text2, "owner");
    EXPECT_STREQ(t->text, "instance");
    // Half of 4 is 2, so x runs from -2 to 2 and z from 1 - 2 = -1 to 1 + 2 = 3, at the height y =
    // 2.
    const Vector want[4] = {{2, 2, 3}, {-2, 2, 3}, {-2, 2, -1}, {2, 2, -1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(t->vectors[i].x, want[i].x) << i;
        EXPECT_FLOAT_EQ(t->vectors[i].y, want[i].y) << i;
        EXPECT_FLOAT_EQ(t->vectors[i].z, want[i].z) << i;
    }

    // Named lines: matched by mesh name without regard to case, sized by default from the tag box and
    // centred on the mesh box; the text is a picture unless it names another kind.
    const ModelNode* gun = node("gun");
    ASSERT_EQ(points(gun), 1);
    EXPECT_EQ(gun->tags->size, 5.0f) << "sparks";
    // This text does not begin with ANIMATE, yet it is read as a picture with the name after the
    // dash.
    EXPECT_STREQ(gun->tags->anim_name, "XPL_GUN");
    const ModelNode* wing = node("wing");
    ASSERT_EQ(points(wing), 3) << "the line with too few commas is skipped";
    // The tags stand in the order of the lines: smoke, flames, nodots.
    const ModelNodeTag* w = wing->tags;
    EXPECT_EQ(w->size, 4.0f) << "smoke";
    w = w->next;
    EXPECT_EQ(w->size, 0.0f) << "an unknown kind keeps the names";
    EXPECT_STREQ(w->text2, "a");
    w = w->next;
    EXPECT_EQ(w->size, 0.0f);
    EXPECT_STREQ(w->text2, "");
    EXPECT_EQ(points(node("body_left")), 0);

    // Read again with removal: one set; without: two.
    EXPECT_EQ(root->ReadExplosionPoints(xpl, "cruiser.xpl", true), 0);
    // Removal clears the three old points before the three new ones are added.
    EXPECT_EQ(points(wing), 3);
    EXPECT_EQ(root->ReadExplosionPoints(xpl, "cruiser.xpl", false), 0);
    // Without removal the new points join the old: 3 + 3 = 6.
    EXPECT_EQ(points(wing), 6);
}

TEST_F(Breakup, RemovalKeepsOtherTagsAndMixedCaseNames)
{
    for (const char* text : {"ANIMATE-XPL_FIRE,0,0,0,100", "ANIMATE-xpl_fire,0,0,0,100", "ANIMATE-xPl_FIRE,0,0,0,100",
                             "/COCKPIT"}) {
        ModelNodeTag t;
        t.Parse(text);
        root->AddTag(t);
    }
    // The 0 is a status and not the number removed, for two of the four tags go.
    EXPECT_EQ(root->RemoveExplosionPoints(), 0);
    ASSERT_EQ(root->tag_count, 2);
    // Names in all capitals or all small letters are taken as explosion pictures; the mixed
    // spelling is not and survives, as does the cockpit tag.
    EXPECT_STREQ(root->tags->anim_name, "xPl_FIRE");
    EXPECT_EQ(root->tags->next->kind, TAG_COCKPIT);
}

TEST_F(Breakup, LongEffectNamesAndLinesAreCut)
{
    // Both names are longer than the 31 characters that are kept, and the line comes to 410
    // characters in all.
    const std::string owner(40, 'o'), instance(45, 'i');
    std::string line = "," + std::string("2,") + owner + ".smoke." + instance + ",0,ANIMATE-XPL_" + std::string(300, 'Z');
    std::istringstream xpl("[long.xpl]\n" + line + "\n");
    ASSERT_EQ(root->ReadExplosionPoints(xpl, "long.xpl", false), 0);
    // The line lacks the numbers after the picture name but still makes a point, unlike the wing
    // line with only two commas in the test above.
    ASSERT_EQ(points(root.get()), 1);
    EXPECT_EQ(std::string(root->tags->text2), owner.substr(0, 31));
    EXPECT_EQ(std::string(root->tags->text), instance.substr(0, 31));
    // The kind is found behind the overlong first name, so cutting the names does not disturb the
    // split.
    EXPECT_EQ(root->tags->size, 4.0f);
}
