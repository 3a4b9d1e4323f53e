// The first-person gear record: rounds, repacking, the handling moves, animation names, gear sounds,
// attachment nodes, the headgear device and the saved block.
#include "audio/sound.h"
#include "core/game_random.h"
#include "models/mesh.h"
#include "models/model_node.h"
#include "platform/byte_reader.h"
#include "support/fp_gear_fixture.h"
#include "world/fleet_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Heard {
    std::string name;
    WorldObject* source;
    float loudness;
};

std::vector<Heard>* heard = nullptr;

// Collects the sounds the record asks for while alive.
class Sounds {
  public:
    Sounds() : saved_(sound_request_observer)
    {
        heard = &list;
        sound_request_observer = [](const SoundRequest& r) {
            if (heard && std::string(r.operation) == "sound_play") heard->push_back({r.name, r.source, r.loudness});
        };
    }
    ~Sounds()
    {
        sound_request_observer = saved_;
        heard = nullptr;
    }
    std::vector<Heard> list;

  private:
    void (*saved_)(const SoundRequest&);
};

void run(FpCharacter* c, float seconds, float dt = 0.05f)
{
    for (float t = 0.0f; t < seconds - 1e-4f; t += dt) fp_place_weapon(c, dt);
}

// Seconds of 10 ms frames until the handling state is no longer the one it is in.
float time_in_state(FpCharacter* c)
{
    const int state = c->handling_state;
    float t = 0.0f;
    while (c->handling_state == state && t < 10.0f) {
        fp_place_weapon(c, 0.01f);
        t += 0.01f;
    }
    return t;
}

// A body with the attachment nodes and a few named sequences on its mesh.
ModelNode* body_with(const std::vector<std::string>& sequences)
{
    ModelNode* root = sequenced_body(sequences);
    for (const char* n : {"~Headgear", "~wristlaser", "~rholsterhip", "~weaponback", "~itemback", "~rweapon"}) {
        ModelNode* node = new ModelNode;
        node->SetMesh(new Mesh(n));
        root->AddChild(node);
    }
    return root;
}

ModelNode* hanging(ModelNode* body, const char* node)
{
    return body->FindNodeByMeshName(node)->GetChild(0);
}

} // namespace

TEST(FpRounds, AvailableRoundsAndRepackingKeepEveryRound)
{
    // stock (magazines), loose rounds before, pack or unpack, over all or the weapon in hand; the
    // table's magazines hold 30 and 300 rounds are carried.
    struct Case {
        int stock, loose, pack, all;
        int stock_after, loose_after, available_after;
    };
    const Case cases[] = {
        {3, 0, 0, 0, 0, 90, 3},     // a draw unpacks every magazine
        {3, 60, 0, 0, -2, 210, 5},  // the stock may go below 0 while the loose rounds hold magazines
        {20, 0, 0, 0, 10, 300, 20}, // no more than the carrying limit is unpacked
        {1, 295, 0, 0, 0, 325, 10}, // with less room than a magazine one is still taken, none lost
        {0, 295, 0, 0, 0, 295, 9},  // with no stock nothing moves
        {0, 365, 0, 0, 3, 275, 12}, // loose rounds above the limit go back as whole magazines
        {2, 365, 0, 0, 5, 275, 14}, // ... whatever the stock holds
        {1, 95, 1, 1, 4, 5, 4},     // packing leaves the odd rounds loose
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stock << " " << c.loose << " " << c.pack << c.all);
        FpTestGear g;
        g.hold(12);
        g.ammo(12, 0) = static_cast<std::int16_t>(c.stock);
        g->spare_rounds[12][0] = c.loose;
        fp_repack_ammo(g.get(), c.pack, c.all);
        EXPECT_EQ(g.ammo(12, 0), c.stock_after);
        EXPECT_EQ(g->spare_rounds[12][0], c.loose_after);
        EXPECT_EQ(g.ammo(12, 0) * 30 + g->spare_rounds[12][0], c.stock * 30 + c.loose);
        EXPECT_EQ(fp_rounds_available(g.get(), 12, 0), c.available_after);
    }
}

TEST(FpRounds, DrawingLoadsAMagazineAndGrenadesCountThemselves)
{
    FpTestGear g;
    g.own(7);
    g.ammo(7, 0) = 3;
    EXPECT_EQ(fp_select_weapon(g.get(), 7), 1);
    EXPECT_EQ(g->loaded_rounds[7][0], 30);
    EXPECT_EQ(g->spare_rounds[7][0], 60);
    EXPECT_EQ(fp_rounds_available(g.get(), 7, 0), 2);
    EXPECT_EQ(fp_ammo_slot(g.get(), 7, 0), 30);

    // Grenades picked up into the stock become loose at the next repack; they stay owned.
    g.count(24) = 3;
    fp_repack_ammo(g.get(), 1, 1);
    EXPECT_EQ(g.count(24), 0);
    EXPECT_EQ(g->spare_rounds[24][0], 3);
    EXPECT_TRUE(fp_has_item(g.get(), 24));
    EXPECT_EQ(fp_ammo_slot(g.get(), 24, 0), 3);
    EXPECT_EQ(fp_rounds_available(g.get(), 24, 0), 3);
    // Weapons 5 (modes 2, 3) and 21 (mode k) load grenades 24 + ...
    EXPECT_EQ(fp_rounds_available(g.get(), 5, 2), 3);
    EXPECT_EQ(fp_rounds_available(g.get(), 5, 3), 0);
    EXPECT_EQ(fp_rounds_available(g.get(), 21, 0), 3);
    g.hold(21);
    fp_reload_weapon(g.get(), 21, 0, 0);
    EXPECT_EQ(g->loaded_rounds[21][0], 1);
    EXPECT_EQ(g->spare_rounds[24][0], 2);
    // Packing gives the loaded grenade back once, however often it runs.
    fp_repack_ammo(g.get(), 1, 1);
    fp_repack_ammo(g.get(), 1, 1);
    EXPECT_EQ(g->spare_rounds[24][0], 3);
    EXPECT_EQ(g->spare_rounds[24][0] + g->loaded_rounds[21][0] + g->spare_rounds[21][0], 3);

    // Out of range and ownership.
    EXPECT_EQ(fp_rounds_available(g.get(), 37, 0), -1);
    EXPECT_EQ(fp_rounds_available(g.get(), -1, 0), -1);
    EXPECT_EQ(fp_ammo_slot(g.get(), 37, 0), 0);
    EXPECT_EQ(fp_rounds_available(g.get(), 0, 0), -1); // the wrist weapon has no magazines
    g.count(9) = -2;
    EXPECT_TRUE(fp_has_item(g.get(), 9)); // a negative count still owns it
    EXPECT_EQ(fp_select_weapon(g.get(), 37), 0);
    EXPECT_EQ(fp_select_weapon(g.get(), 13), 0);
    EXPECT_EQ(fp_remove_item(g.get(), 9), 0);
    EXPECT_FALSE(fp_has_item(g.get(), 9));
}

TEST(FpHandling, ReloadHolsterDrawRecoilAndTheLastGrenade)
{
    FpTestGear g;
    g.own(7);
    g.ammo(7, 0) = 3;
    fp_select_weapon(g.get(), 7);
    ASSERT_EQ(g->handling_state, 5); // the draw reloads: lowered first
    EXPECT_EQ(fp_current_weapon(g.get()), -1);
    // 0.2 s down, 1 s up (half the reload time), the reload sound, 1 s more, 0.2 s, then drawn.
    Sounds s;
    g->gear_sounds = 1;
    const float expected[] = {0.2f, 1.0f, 1.0f, 0.2f};
    const int next[] = {6, 7, 2, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(fp_current_weapon(g.get()), -1);
        EXPECT_NEAR(time_in_state(g.get()), expected[i], 0.025f) << i;
        EXPECT_EQ(g->handling_state, next[i]);
        EXPECT_EQ(s.list.size(), i >= 1 ? 1u : 0u) << i;
    }
    EXPECT_EQ(s.list[0].name, "reload1.wav"); // mode 1 of a three-mode weapon
    EXPECT_EQ(fp_current_weapon(g.get()), 7);

    // A shot: the recoil, the refire wait, then ready again.
    int shot_int = 0;
    float shot_float = 0.0f;
    EXPECT_EQ(fp_fire(g.get(), -1, &shot_int, &shot_float), fp_entry(7).modes[0].ammo_item);
    EXPECT_EQ(shot_int, 10);
    EXPECT_FLOAT_EQ(shot_float, 1.5f);
    EXPECT_EQ(g->loaded_rounds[7][0], 29);
    EXPECT_EQ(g->handling_state, 4);
    EXPECT_EQ(fp_fire(g.get(), -1, nullptr, nullptr), 0); // refire
    run(g.get(), 0.4f);
    EXPECT_EQ(g->firing, 0);
    EXPECT_EQ(g->handling_state, 0);
    EXPECT_NE(fp_fire(g.get(), -1, nullptr, nullptr), 0);

    // Holster, then draw of the pending item.
    run(g.get(), 0.4f);
    g.own(12);
    EXPECT_EQ(fp_select_weapon(g.get(), 12), 1);
    EXPECT_EQ(g->handling_state, 1);
    EXPECT_NEAR(time_in_state(g.get()), 1.0f, 0.025f); // the holster time
    EXPECT_EQ(g->weapon, 12);
    run(g.get(), 3.0f);
    EXPECT_EQ(fp_current_weapon(g.get()), 12);

    // An empty weapon clicks and does not fire.
    g->loaded_rounds[12][0] = 0;
    s.list.clear();
    EXPECT_EQ(fp_fire(g.get(), -1, nullptr, nullptr), 0);
    ASSERT_EQ(s.list.size(), 1u);
    EXPECT_EQ(s.list[0].name, "empty.wav");

    // The last grenade thrown puts the grenades away.
    run(g.get(), 0.5f);
    g->spare_rounds[26][0] = 1;
    EXPECT_EQ(fp_select_weapon(g.get(), 26), 1);
    run(g.get(), 1.05f);
    EXPECT_EQ(fp_current_weapon(g.get()), 26); // ready at once after the holster
    EXPECT_NE(fp_fire(g.get(), -1, nullptr, nullptr), 0);
    fp_set_trigger(g.get(), 0);
    EXPECT_EQ(g->throwing, 1);
    EXPECT_EQ(g->handling_state, 1);
    EXPECT_EQ(g->pending_weapon, -1);
    run(g.get(), 1.05f);
    EXPECT_EQ(g->weapon, -1);
}

TEST(FpAnimation, NamesFallbacksThrowsAndDeaths)
{
    FpTestGear g;
    ModelNode* body = body_with({"StandIdle", "StandReady", "Walk", "CrouchWalk", "Run", "CrouchReadyxyz", "Jump",
                                 "StandGrenadeThrow", "Die1", "Die3", "Die4", "FlyIdle", "CrouchReady"});
    fp_set_model(g.get(), body);
    auto name = [&](int index) { return std::string(index >= 0 ? body->GetSequenceName(index) : "-"); };
    struct Case {
        int posture, gait, item;
        const char* sequence;
    };
    const Case cases[] = {
        {0, 0, -1, "StandIdle"}, {0, 0, 12, "StandReady"}, {0, 0, 26, "StandIdle"}, {0, 1, -1, "Walk"},
        {1, 4, -1, "CrouchWalk"}, // no backward crouching walk: the crouching walk
        {0, 6, -1, "Run"},        // no backward run: the run
        {3, 5, -1, "-"},          // a jump while running forms no name
        {3, 0, 12, "Jump"},       {7, 0, -1, "FlyIdle"}, {1, 0, 12, "CrouchReady"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.posture << " " << c.gait << " " << c.item);
        g->posture = c.posture;
        g->gait = c.gait;
        g->weapon = c.item;
        g->animation = -1;
        EXPECT_EQ(name(fp_pick_animation(g.get())), c.sequence);
        EXPECT_EQ(g->gait, c.gait); // the fallback leaves the gait
    }
    // The item's preferred suffix comes first, then its main one.
    fp_entry(12); // the table is shared: give item 12 suffixes for this case only
    FpWeaponEntry& e = const_cast<FpWeaponEntry&>(fp_entry(12));
    e.text_b = "xyz";
    g->posture = 1, g->gait = 0, g->weapon = 12, g->animation = -1;
    EXPECT_EQ(name(fp_pick_animation(g.get())), "CrouchReadyxyz");
    e.text_b = "0";

    // A jump's end stands the person up; a throw's end picks again.
    g->weapon = -1;
    g->posture = 0;
    fp_set_posture(g.get(), 3);
    EXPECT_EQ(name(g->animation), "Jump");
    run(g.get(), 1.0f);
    EXPECT_EQ(g->posture, 0);
    EXPECT_EQ(name(g->animation), "StandIdle");
    g->throwing = 1;
    fp_pick_animation(g.get());
    EXPECT_EQ(name(g->animation), "StandGrenadeThrow");
    run(g.get(), 1.0f);
    EXPECT_EQ(g->throwing, 0);
    EXPECT_EQ(name(g->animation), "StandIdle");

    // The posture overrides the death drawn; the end of the sequence locks the record.
    g->posture = 1;
    EXPECT_EQ(fp_death_animation(g.get()), 1);
    EXPECT_STREQ(g->death_animation, "Die3");
    EXPECT_EQ(g->gait, 7);
    EXPECT_EQ(fp_set_posture(g.get(), 0), g->animation); // the dead do not change
    EXPECT_EQ(g->posture, 6);
    run(g.get(), 1.0f);
    EXPECT_TRUE(fp_animation_locked(g.get()));
    EXPECT_FALSE(fp_death_animation_running(g.get()));
    fp_set_model(g.get(), nullptr);
    delete body;

    // A body without the chosen death (a jump asks for Die4) dies by the first it has.
    FpTestGear h;
    ModelNode* plain = body_with({"StandIdle", "Die2"});
    fp_set_model(h.get(), plain);
    h->posture = 3;
    EXPECT_EQ(fp_death_animation(h.get()), 1);
    EXPECT_STREQ(h->death_animation, "Die2");
    EXPECT_EQ(std::string(plain->GetSequenceName(h->animation)), "Die2");
    fp_set_model(h.get(), nullptr);
    delete plain;
}

TEST(FpSounds, ModeSoundsAtTheirLoudnessAndFlatForThePlayer)
{
    FpTestGear g;
    FpWeaponEntry& e = const_cast<FpWeaponEntry&>(fp_entry(12));
    const std::string saved = e.sounds[0];
    e.sounds[0] = "NAME@95";
    DynamicObject person;
    g->owner = &person;
    g.hold(12);
    g->fire_mode[12] = 2;
    Sounds s;
    fp_weapon_sound(g.get(), 12, 0);
    fp_weapon_sound(g.get(), 12, 2);
    ShipRecord& me = fleet_records[66];
    player_object = &me;
    g->owner = &me;
    fp_weapon_sound(g.get(), 12, 0);
    player_object = nullptr;
    e.sounds[0] = saved;
    ASSERT_EQ(s.list.size(), 3u);
    EXPECT_EQ(s.list[0].name, "NAME3.wav");
    EXPECT_EQ(s.list[0].source, &person);
    EXPECT_FLOAT_EQ(s.list[0].loudness, 95.0f);
    EXPECT_EQ(s.list[1].name, "draw.wav");
    EXPECT_EQ(s.list[2].source, nullptr);
    EXPECT_FLOAT_EQ(s.list[2].loudness, 0.0f);
}

TEST(FpAttachments, BackHipPackAndHandNodes)
{
    FpTestGear g;
    ModelNode* body = body_with({"StandIdle"});
    fp_set_model(g.get(), body);
    for (int item : {0, 2, 3, 7, 9, 30}) g.own(item);
    fp_attach_gear(g.get());
    EXPECT_EQ(hanging(body, "~wristlaser"), g->gear_models[0][1]);
    EXPECT_EQ(hanging(body, "~rholsterhip"), g->gear_models[2][1]); // the first owned of 1..4
    EXPECT_EQ(hanging(body, "~weaponback"), g->gear_models[9][1]);  // the highest owned long weapon
    EXPECT_EQ(g->back_weapon, 9);
    EXPECT_EQ(hanging(body, "~itemback"), g->gear_models[30][1]);
    EXPECT_EQ(hanging(body, "~rweapon"), nullptr);
    EXPECT_EQ(hanging(body, "~Headgear"), nullptr); // the device is off

    // Drawing the back weapon shows the other long weapon there; with none the back is empty.
    g.hold(9);
    fp_attach_gear(g.get());
    EXPECT_EQ(hanging(body, "~rweapon"), g->gear_models[9][1]);
    fp_attach_gear(g.get());
    EXPECT_EQ(hanging(body, "~weaponback"), g->gear_models[7][1]);
    fp_remove_item(g.get(), 7);
    fp_attach_gear(g.get());
    EXPECT_EQ(hanging(body, "~weaponback"), nullptr);
    EXPECT_EQ(g->back_weapon, -1);
    // A hip weapon in hand leaves the holster; the wrist weapon and grenades no longer owned are never in
    // the hand.
    g.hold(2);
    fp_attach_gear(g.get());
    EXPECT_EQ(hanging(body, "~rholsterhip"), nullptr);
    EXPECT_EQ(hanging(body, "~rweapon"), g->gear_models[2][1]);
    g.hold(0);
    fp_attach_gear(g.get());
    EXPECT_EQ(hanging(body, "~rweapon"), nullptr);
    // Without the backpack its node empties; the jetpack then hangs there.
    fp_remove_item(g.get(), 30);
    fp_attach_gear(g.get());
    EXPECT_EQ(hanging(body, "~itemback"), nullptr);
    g.own(29);
    fp_attach_gear(g.get());
    EXPECT_EQ(hanging(body, "~itemback"), g->gear_models[29][1]);
    // The record takes its gear off the body when it goes.
    fp_set_model(g.get(), nullptr);
    EXPECT_EQ(hanging(body, "~itemback"), nullptr);
    EXPECT_EQ(hanging(body, "~wristlaser"), nullptr);
    delete body;
}

// The record's step hangs the carried gear with nothing in hand too.
TEST(FpAttachments, TheStepHangsTheGearOfAnUnarmedPerson)
{
    FpTestGear g;
    ModelNode* body = body_with({"StandIdle"});
    fp_set_model(g.get(), body);
    g.own(29);
    g.own(9);
    ASSERT_EQ(g->weapon, -1);
    ASSERT_NE(g->gear_models[29][1], nullptr);
    fp_place_weapon(g.get(), 0.05f);
    EXPECT_EQ(hanging(body, "~itemback"), g->gear_models[29][1]);
    EXPECT_EQ(hanging(body, "~weaponback"), g->gear_models[9][1]);
    fp_set_model(g.get(), nullptr);
    delete body;
}

TEST(FpHandling, HeadgearDrainsAndRecharges)
{
    FpTestGear g;
    g->fire_mode[FP_HEADGEAR] = 0; // on, drain 1 a second from 120
    run(g.get(), 119.0f, 0.25f);
    EXPECT_EQ(g->fire_mode[FP_HEADGEAR], 0);
    EXPECT_EQ(g->spare_rounds[FP_HEADGEAR][0], 1);
    run(g.get(), 1.0f, 0.25f);
    EXPECT_EQ(g->fire_mode[FP_HEADGEAR], -1);
    run(g.get(), 3.0f, 0.25f);
    EXPECT_EQ(g->spare_rounds[FP_HEADGEAR][0], 6);
    run(g.get(), 100.0f, 0.25f);
    EXPECT_EQ(g->spare_rounds[FP_HEADGEAR][0], 120);
}

// In the first-person view the weapon's model sits where the record places it before the eye, give or
// take its idle sway: the place is counted once, and a long weapon is held lower than a pistol.
TEST(FpHandling, TheFirstPersonViewHoldsTheWeaponAtItsPlace)
{
    FpTestGear g;
    for (int item : {3, 7}) {
        delete g->gear_models[item][0];
        ModelNode* gun = new ModelNode;
        gun->SetMesh(new Mesh("gun"));
        g->gear_models[item][0] = gun;
    }
    Vector placed[2];
    int n = 0;
    for (int item : {3, 7}) {
        g.hold(item);
        g->first_person = 1;
        fp_view_placement(g.get());
        for (int i = 0; i < 20; ++i) fp_place_weapon(g.get(), 0.05f);
        Matrix world;
        g->view_model->GetWorldTM(world);
        const Vector at(g->view_matrix.m[3][0], g->view_matrix.m[3][1], g->view_matrix.m[3][2]);
        EXPECT_LT(at.z, 0.5f) << item; // before the eye, within reach
        EXPECT_GT(at.z, 0.1f) << item;
        EXPECT_NEAR(world.m[3][0], at.x, 0.025f) << item;
        EXPECT_NEAR(world.m[3][1], at.y, 0.015f) << item;
        EXPECT_NEAR(world.m[3][2], at.z, 0.015f) << item;
        placed[n++] = at;
    }
    EXPECT_LT(placed[1].y, placed[0].y);
}

TEST(FpHandling, Vec3LerpEndsOneStepAfterReachingItsEnd)
{
    Vec3Lerp l;
    l.Retarget(Vector(2.0f, 0.0f, 0.0f), 1.0f);
    l.Step(0.5f);
    EXPECT_FLOAT_EQ(l.x, 1.0f);
    l.Step(0.5f);
    EXPECT_FLOAT_EQ(l.x, 2.0f);
    EXPECT_EQ(l.Done(), 0); // t = 1 exactly still interpolates
    l.Step(0.5f);
    EXPECT_EQ(l.Done(), 1);
    l.Retarget(Vector(5.0f, 1.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(l.x, 5.0f);
    EXPECT_EQ(l.Done(), 1);
}

TEST(FpSave, TheBlockReadsBackByteForByteAndRefusesBadEntries)
{
    FpTestGear g;
    g->spare_rounds[7][0] = 60;
    g->spare_rounds[FP_HEADGEAR][0] = 77;
    g->spare_rounds[0][0] = FP_NO_AMMO;
    g->weapon = 7;
    g->loaded_rounds[7][0] = 30;
    g->fire_mode[7] = 2;
    g->posture = 1;
    g->gait = 4;
    g->action_timer = 2.5f;
    g->handling_state = 6;
    ByteWriter out;
    fp_save_ammo(g.get(), out);
    const std::vector<std::uint8_t> bytes = out.buffer();
    ASSERT_EQ(bytes.size(), 2u + 3u * 8u + 46u);

    FpTestGear back;
    ByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(fp_load_ammo(back.get(), in));
    EXPECT_EQ(in.remaining(), 0u);
    ByteWriter again;
    fp_save_ammo(back.get(), again);
    EXPECT_EQ(again.buffer(), bytes);
    EXPECT_EQ(back->loaded_rounds[7][0], 0); // magazines and modes are not kept
    EXPECT_EQ(back->spare_rounds[7][0], 90) << "the loaded rounds come back loose, for the next reload";
    EXPECT_EQ(back->spare_rounds[0][0], FP_NO_AMMO);
    EXPECT_EQ(back->fire_mode[7], 0);
    EXPECT_EQ(back->PreviousStance(), 1);

    // An entry outside the items or modes is refused.
    std::vector<std::uint8_t> bad = bytes;
    bad[2] = 37;
    ByteReader bad_in(bad.data(), bad.size());
    EXPECT_FALSE(fp_load_ammo(back.get(), bad_in));
    bad = bytes;
    bad[4] = 4;
    ByteReader bad_mode(bad.data(), bad.size());
    EXPECT_FALSE(fp_load_ammo(back.get(), bad_mode));
}
