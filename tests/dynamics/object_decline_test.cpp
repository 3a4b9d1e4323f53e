/*
 * Exercises how an object declines: its condition falls, it is hidden or vanishes, hits on shield
 * and hull show effects, it dies, and its wreck burns. Tests set the fields of spawned objects by
 * hand, call one step directly, then read back the objects, the fleet records, the effects
 * attached to the model or the logged placeholder calls. Much of the state involved is global:
 * settings, texture slots, the explosion stream, the tacops selection and the effect lists. The
 * fixture's teardown puts part of it back before it runs the base teardown.
 */
#include "combat_fixture.h"

#include "core/game_config.h"
#include "support/fp_gear_fixture.h"
#include "dynamics/condition.h"
#include "dynamics/destruction.h"
#include "dynamics/explosion_files.h"
#include "dynamics/hit_effects.h"
#include "dynamics/object_release.h"
#include "dynamics/wreck_textures.h"
#include "effects/effect_list.h"
#include "effects/explosion_emitter.h"
#include "effects/shield_effect.h"
#include "effects/special_fx_manager.h"
#include "flight/orders.h"
#include "models/model_node.h"

#include <map>
#include "commands/tacops.h"

namespace {

class ObjectDecline : public CombatTest {
  protected:
    // What the tests leave in these globals outlives the test body. The texture slots may hold
    // made-up addresses that must not be taken for bitmaps later, and the selection may still
    // point at an object of the finished test.
    void TearDown() override
    {
        game_config.SetSettings(nullptr, 0);
        for (Bitmap*& slot : damage_texture_slots) slot = nullptr;
        // The explosion settings stay open from one effect to the next, so a test that started one
        // still has them open here.
        explosion_settings_close();
        tacops_selected_object = nullptr;
        CombatTest::TearDown();
    }

    // The texts the placeholder gave, in order.
    static std::vector<std::string> texts(const char* placeholder)
    {
        std::vector<std::string> out;
        for (const LoggedCall& c : logged_calls())
            if (c.name == placeholder) out.push_back(c.text);
        return out;
    }
    static size_t count(const char* placeholder)
    {
        size_t n = 0;
        for (const LoggedCall& c : logged_calls()) n += c.name == placeholder;
        return n;
    }
};

} // namespace

// The four ratings differ, so the result tells which of them a kind counts. Kind 11 gives 50, the
// mean of all four (200 / 4); kind 12 gives 30, the mean of engine and systems; kind 20 gives 46,
// which is (80 + 40 + 20) / 3 with the fraction dropped.
TEST_F(ObjectDecline, ConditionTakesTheRatingsOfTheKind)
{
    const struct {
        int kind;
        int condition;
    } cases[] = {{1, 60}, {2, 20}, {10, 40}, {11, 50}, {12, 30}, {13, 20}, {14, 40}, {20, 46}, {5, 80}, {6, 0}};
    for (const auto& c : cases) {
        DynamicObject* o = spawn(add_definition(c.kind, 0), "Hull");
        o->structure_rating = 80;
        o->weapons_rating = 60;
        o->engine_rating = 40;
        o->systems_rating = 20;
        o->crew_index = -1; // a person that stands for no crew member counts its health
        // Starts above every expected condition, so the update has to pull the mark down to the
        // new value.
        o->condition_low = 100;
        update_condition(o);
        EXPECT_EQ(o->condition, c.condition) << "kind " << c.kind;
        EXPECT_EQ(o->condition_low, c.condition) << "kind " << c.kind;

        // While captured the low mark stays where it was.
        o->capture_ms = 600000;
        // With all ratings at 0 there is nothing left to hold the mark up, so a mark still at 100
        // shows that the capture time protected it.
        o->structure_rating = o->weapons_rating = o->engine_rating = o->systems_rating = 0;
        o->condition_low = 100;
        update_condition(o);
        EXPECT_EQ(o->condition_low, 100) << "kind " << c.kind;
    }
}

// Deactivation has two outcomes. The active object goes to state 127 with the largest timer value
// and can return, while a wreck whose timer is running goes to LIFE_DEAD through vanish_object.
TEST_F(ObjectDecline, HiddenUntilActivatedAndARunningWreckVanishes)
{
    const int kind = add_definition(22, 0);
    DynamicObject* hidden = spawn(kind, "Hidden");
    DynamicObject* hunter = spawn(kind, "Hunter");
    hunter->target = hidden;
    hunter->goal = hidden;
    hunter->home = hidden;
    // The selection is the hunter, not the object being hidden, so it has to be cleared by way of
    // the hunter's lost target.
    tacops_selected_object = hunter;
    fleet_records[1].order_target = hidden;

    deactivate_object(hidden);
    EXPECT_EQ(hidden->life_state, 127);
    EXPECT_EQ(hidden->wreck_ms, 0x7fffffff);
    EXPECT_EQ(hunter->target, nullptr);
    EXPECT_EQ(hunter->goal, nullptr);
    EXPECT_EQ(hunter->home, hidden); // a hidden object comes back where it was
    EXPECT_EQ(tacops_selected_object, nullptr) << "the selection lost its target";
    EXPECT_EQ(fleet_records[1].order_target, nullptr);

    // The region's update brings it back once the timer is 1.
    activate_object(hidden);
    EXPECT_EQ(hidden->wreck_ms, 1);

    DynamicObject* wreck = spawn(kind, "Wreck");
    wreck->life_state = LIFE_WRECK;
    wreck->wreck_ms = 40000;
    deactivate_object(wreck);
    EXPECT_EQ(wreck->life_state, LIFE_DEAD);
    EXPECT_EQ(calls("vanish_object"), std::vector<std::string>{"vanish_object Wreck - 0"});

    // Revealing what is not hidden changes nothing.
    DynamicObject* plain = spawn(kind, "Plain");
    activate_object(plain);
    EXPECT_EQ(plain->wreck_ms, 0);
}

// The cloaked object is referred to by a craft in its own region, a craft in region 1, a missile
// and two fleet records. The craft in region 1 and the missile keep their target; the near craft
// loses both its target and its tracked contact.
TEST_F(ObjectDecline, FleetReferencesGoInTheObjectsRegionOnlyAndMissilesKeepTheirTarget)
{
    const int craft = add_definition(22, 0);
    const int missile = add_definition(0, 0);
    // Bit 0x4000 makes this definition count as a missile. The explosion file lookup goes by the
    // same bit for kind 0.
    object_definitions.table[static_cast<size_t>(missile)].flags = 0x4000;
    DynamicObject* cloaked = spawn(craft, "Cloaked");
    DynamicObject* near = spawn(craft, "Near");
    DynamicObject* far = spawn(craft, "Far", 1);
    DynamicObject* round = spawn(missile, "Round");
    WorldObject* contacts[2] = {cloaked, nullptr};
    near->tracked = contacts;
    near->max_tracked = 2;
    for (DynamicObject* d : {near, far, round}) d->target = cloaked;
    fleet_records[0].designations[4].target = cloaked;
    fleet_records[17].designations[0].target = cloaked;
    fleet_records[0].order_object = cloaked;

    remove_fleet_references(cloaked);
    EXPECT_EQ(near->target, nullptr);
    EXPECT_EQ(contacts[0], nullptr);
    EXPECT_EQ(far->target, cloaked);
    EXPECT_EQ(round->target, cloaked);
    EXPECT_EQ(fleet_records[0].designations[4].target, nullptr);
    EXPECT_EQ(fleet_records[17].designations[0].target, nullptr);
    EXPECT_EQ(fleet_records[0].order_object, nullptr);
    // The contacts are a local array, so the object must let go of them before the test returns
    // and the pointer dangles.
    near->tracked = nullptr;
}

// The mode follows the share of shield left: 249 of 1000 is under a quarter and gives mode 1 with
// shock7.tga, while 250 is exactly a quarter and gives mode 0 with shock8.tga. Kind 3 without a
// shield gets mode 2, and its impact effect depends on the setting. Kinds 5 and 2 get -1, the
// latter even with half its shield left. Every row still ends with a ShieldEffect in the object's
// shockwave.
TEST_F(ObjectDecline, ShieldHitsFlashByTheShieldLeftAndImpactNeedsItsSetting)
{
    game_config.SetSettings(game_settings, game_setting_count);
    const struct {
        int kind;
        int shield; // of 1000; 0 none
        bool impact_setting;
        int mode;
        const char* texture; // null: no texture set
        bool impact;
    } cases[] = {
        {25, 99, false, 1, "shock7.tga", false},  {25, 249, false, 1, "shock7.tga", false},
        {25, 250, false, 0, "shock8.tga", false}, {25, 300, false, 0, "shock8.tga", false},
        {3, 0, true, 2, nullptr, true},           {3, 0, false, 2, nullptr, false},
        {5, 0, true, -1, nullptr, false},         {2, 500, true, -1, nullptr, false},
    };
    for (const auto& c : cases) {
        DynamicObject* o = spawn(add_definition(c.kind, 0), "Hit");
        give_model(o);
        o->shield = c.shield;
        // A maximum of 0 means no shield at all, so the rows with shield 0 test a bare hull and
        // not a drained shield.
        o->shield_max = c.shield ? 1000 : 0;
        game_config.SetBool("ImpactDamageFX", c.impact_setting);
        logged_calls().clear();
        show_shield_hit(o, o->position.Plus(Vector3d(10.0, 0.0, 0.0)), Vector3d(1.0, 0.0, 0.0), 1);
        const std::string label = "kind " + std::to_string(c.kind) + " shield " + std::to_string(c.shield);
        EXPECT_EQ(shield_hit_mode(o), c.mode) << label;
        auto* shield = dynamic_cast<ShieldEffect*>(o->shockwave);
        ASSERT_NE(shield, nullptr) << label;
        EXPECT_TRUE(effect_list.Contains(shield)) << label;
        EXPECT_FLOAT_EQ(shield->settings.radius, 28.0f) << label;
        EXPECT_FLOAT_EQ(shield->settings.scale.z, 0.25f) << label;
        EXPECT_EQ(shield->settings.alpha_start, 30.0f) << label;
        EXPECT_EQ(shield->settings.pulse, 0) << label;
        // A row without a texture expects shock8.tga, the same name a strong shield gets, so the
        // hit alpha checked below is what tells the two apart.
        EXPECT_EQ(shield->texture_name, c.texture ? c.texture : "shock8.tga") << label;
        // A hull hit without shields throws impact sparks from the model.
        const auto& attached = o->model->attached_effects;
        EXPECT_EQ(attached.size(), c.impact ? 1u : 0u) << label;
        if (c.impact && !attached.empty()) {
            EXPECT_STREQ(attached[0]->KindName(), "shockwave") << label;
            EXPECT_EQ(SpecialFxManager::Instance()->live_emitters.back(), attached[0]) << label;
        }
        EXPECT_EQ(shield->hit_alpha, c.mode == 0 || c.mode == 1 ? 255.0f : 0.0f) << "lit by the hit: " << label;
        // Taking the effect off the list must also clear the object's own pointer to it, or the
        // object would go on referring to an effect that is no longer listed.
        effect_list.Remove(o->shockwave);
        EXPECT_EQ(o->shockwave, nullptr) << label;
    }

    // Suppressed, or hitting a wreck: nothing.
    DynamicObject* o = spawn(add_definition(25, 0), "Quiet");
    give_model(o);
    logged_calls().clear();
    hit_effects_suppressed = 1;
    show_shield_hit(o, o->position, Vector3d(1.0, 0.0, 0.0), 0);
    // The flag is dropped before the object becomes a wreck, so each of the two calls has its own
    // single reason to show nothing. One check at the end covers both.
    hit_effects_suppressed = 0;
    o->life_state = LIFE_WRECK;
    show_shield_hit(o, o->position, Vector3d(1.0, 0.0, 0.0), 0);
    EXPECT_EQ(o->shockwave, nullptr);
}

// Kinds missing from the map, such as 1, 5 and 7, must give a null pointer. Null is turned into a
// dash before the comparison, because a std::string must not be built from it.
TEST_F(ObjectDecline, ExplosionFileByKind)
{
    std::map<int, std::string> expected = {
        {2, "civil.xpl"},     {3, "milit.xpl"},         {4, "cargo.xpl"},         {6, "asteroid.xpl"},
        {10, "mine.xpl"},     {11, "ground.xpl3"},      {12, "probe.xpl"},        {13, "milit.xpl"},
        {14, "ground.xpl2"},  {15, "ods.xpl"},          {17, "naval.xpl1"},       {18, "ground.xpl1"},
        {19, "closeair.xpl"}, {20, "shuttle.xpl"},      {21, "transport.xpl"},    {22, "fighter.xpl"},
        {23, "cruiser.xpl"},  {24, "carrier.xpl"},      {25, "milit.xpl1"},       {26, "station.xpl1"},
        {27, "ground.xpl4"},  {28, "ground.xpl3"},      {30, "grenade_frag.xpl"}, {32, "naval.xpl1"},
        {33, "naval.xpl2"},   {38, "grenade_prox.xpl"}, {39, "grenade_frag.xpl"}, {40, "grenade_frag.xpl"}};
    ObjectDefinition d;
    for (int kind = 1; kind <= 42; ++kind) {
        d.kind = static_cast<std::int16_t>(kind);
        const char* file = explosion_file_for_kind(&d);
        const auto it = expected.find(kind);
        EXPECT_EQ(file ? std::string(file) : "-", it == expected.end() ? "-" : it->second) << "kind " << kind;
    }
    d.kind = 0;
    EXPECT_EQ(explosion_file_for_kind(&d), nullptr);
    // For kind 0 the flag decides: without it there is no file, with it the subtype picks one.
    d.flags = 0x4000;
    for (const auto& [subtype, file] :
         std::map<int, std::string>{{4, "random.xpl"}, {10, "random.xpl"}, {7, "missile.xpl"}}) {
        d.subtype = static_cast<std::uint8_t>(subtype);
        EXPECT_EQ(explosion_file_for_kind(&d), file) << "subtype " << subtype;
    }
}

// A null file name is answered with 0, a named one with 1. The address of the stream is compared
// because an unchanged address after two more effects is the sign that it was kept and not
// replaced.
TEST_F(ObjectDecline, ExplosionSettingsAreReadOnceAndKept)
{
    DynamicObject* o = spawn(add_definition(22, 0), "Boom");
    give_model(o);
    EXPECT_EQ(start_explosion_effect(o, nullptr), 0);
    std::istream* first = &explosion_definition_stream();
    // The settings hold no sections here: the reader answers "not found".
    EXPECT_EQ(start_explosion_effect(o, "fighter.xpl"), 1);
    EXPECT_EQ(start_explosion_effect(o, "carrier.xpl"), 1);
    EXPECT_EQ(&explosion_definition_stream(), first);
}

// All four slots are full from the start and there are twelve wrecks, so sharing is forced. The
// last loop shows that no slot was replaced on the way.
TEST_F(ObjectDecline, WrecksShareAtMostFourDamageTextures)
{
    Bitmap* loaded[4] = {};
    // Distinct made-up addresses, so that the slots can be told apart. No bitmap lies behind them:
    // they may be stored and compared but not read.
    for (int i = 0; i < 4; ++i) loaded[i] = reinterpret_cast<Bitmap*>(static_cast<std::uintptr_t>(0x1000 + i));
    for (int i = 0; i < 4; ++i) damage_texture_slots[i] = loaded[i];
    const int kind = add_definition(3, 5);
    for (int i = 0; i < 12; ++i) {
        DynamicObject* o = spawn(kind, "Wreck");
        apply_damage_textures(o);
        ASSERT_GE(o->damage_texture_slot, 0);
        ASSERT_LT(o->damage_texture_slot, 4);
        // A wreck keeps the slot it has.
        const int slot = o->damage_texture_slot;
        apply_damage_textures(o);
        EXPECT_EQ(o->damage_texture_slot, slot);
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(damage_texture_slots[i], loaded[i]);
}

TEST_F(ObjectDecline, TheDyingStepNeverLeavesTheActiveState)
{
    render_switches[SWITCH_EXPLOSION_FRAGMENTS] = 0; // the blast at the end throws no fragments here
    DynamicObject* hull = spawn(add_definition(22, 0), "Hull");
    give_model(hull);
    hull->life_state = 5;
    hull->model->breakup_clock = 0;
    // Here (0 - 128000) / 1000 is -128, and the step has to answer -127, one above it, so that a
    // dying object does not turn active again.
    hull->model->breakup_base = 128000; // (clock - base) / 1000 comes out as the active state
    player_death(hull, 0);
    EXPECT_EQ(hull->life_state, -127);

    // A person that is just dying starts its death with a scream; one whose death has played burns. This
    // gear has no body, so no death sequence: the death is over at once, and the next dying step burns
    // it instead of asking for the death (and screaming) again.
    DynamicObject* person = spawn(add_definition(5, 0), "Person");
    FpTestGear gear;
    person->fp_character = gear.get();
    person->life_state = -3;
    player_death(person, 16);
    EXPECT_EQ(gear->posture, 6); // the death sequence is asked for
    ASSERT_EQ(texts("sound_play").size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this asks for a text
    // that begins with player_death.
    EXPECT_EQ(texts("sound_play")[0].rfind("player_death", 0), 0u);
    player_death(person, 16);
    EXPECT_EQ(person->life_state, 0);
    EXPECT_EQ(texts("sound_play").size(), 1u) << "one scream";
    // The gear is a local of this test, so the person gives up the pointer before the gear goes.
    person->fp_character = nullptr;

    // Active, swept and hidden objects have no dying step.
    for (std::int8_t state : {LIFE_ACTIVE, LIFE_DEAD, LIFE_WRECK}) {
        hull->life_state = state;
        player_death(hull, 16);
        EXPECT_EQ(hull->life_state, state);
    }
}

TEST_F(ObjectDecline, AWreckBurnsOnlyInThePlayersRegion)
{
    const int fighter = add_definition(3, 0);
    // The fire depends on where player_object is, so the player has to be in place before the two
    // wrecks are lit.
    player_object = &fleet_craft(1, fighter, "Me");
    DynamicObject* near = spawn(fighter, "Near");
    DynamicObject* far = spawn(fighter, "Far", 1);
    give_model(near);
    give_model(far);
    start_wreck_fire(near);
    start_wreck_fire(far);
    ASSERT_EQ(near->model->attached_effects.size(), 1u);
    EXPECT_STREQ(near->model->attached_effects[0]->KindName(), "destruction");
    EXPECT_EQ(SpecialFxManager::Instance()->live_emitters.back(), near->model->attached_effects[0]);
    EXPECT_TRUE(far->model->attached_effects.empty());
}
