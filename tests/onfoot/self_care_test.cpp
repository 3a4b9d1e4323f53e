// Self-care of persons on foot: the medical kit's stages, packs and armour units, what each person needs,
// the player's timed actions (heal, resupply, armour) and the full restoration of a supply platform.
#include "audio/sound.h"
#include "commands/key_commands.h"
#include "crew/crew_classes.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/object_definitions.h"
#include "data/weapon_defs.h"
#include "dynamics/dynamic_object.h"
#include "hud/cockpit.h"
#include "models/model_node.h"
#include "dynamics/cargo.h"
#include "onfoot/equipment.h"
#include "onfoot/person_actions.h"
#include "onfoot/self_care.h"
#include "world/fleet_records.h"
#include "support/fp_gear_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Reaches the fixture's list of sounds from an observer that captures nothing. It is null outside
// a test, which the observer checks before adding a name.
std::vector<std::string>* heard = nullptr;
// The same arrangement for the texts of crew messages.
std::vector<std::string>* said = nullptr;

// The roster number of the first marine, which SetUp gives to marines[0].
constexpr int MARINE = 77;

// The commander on foot (the player, roster 0) and a marine (roster 77), both in full armour (item 291,
// limit 200), and a stranger without a crew member; sounds and crew messages are collected.
class SelfCare : public ::testing::Test {
  protected:
    // Sets up three people who keep their state in different places: the player and the marine in
    // crew members found by crew_index, the stranger in his own record and a plain stock array.
    // Many tests run the same action on all of them to compare these paths.
    void SetUp() override
    {
        saved_gamer = gamer;
        commander = std::make_unique<Gamer>();
        gamer = commander.get();
        gamer->officers[0] = std::make_unique<AlterEgo>();
        gamer->officers[0]->reset(0, false);
        gamer->marines[0] = std::make_unique<InfantryMarine>();
        gamer->marines[0]->reset(MARINE, false);
        definition.kind = 5; // a person
        // The ceiling for every repair here. Half of it, 100, is also the mark below which a
        // person other than the player wants a repair.
        definition.armor_max = 200;
        self()->kit[291] = 1;
        marine()->kit[291] = 1;
        player = std::make_unique<ShipRecord>();
        player->fleet_slot = FLEET_ON_FOOT;
        player->crew_index = 0;
        player->definition = &definition;
        player->fp_character = gear.get();
        gear->owner = player.get();
        player_object = player.get();
        npc.crew_index = MARINE;
        npc.definition = &definition;
        stranger.definition = &definition;
        // Without a crew member there is no kit to count, so the stranger's stock is this array.
        // TearDown unhooks it, because the array belongs to the fixture.
        stranger.cargo_unpacked = stranger_kit;
        heard = &sounds;
        said = &messages;
        sound_request_observer = [](const SoundRequest& r) {
            if (heard && std::string(r.operation) == "sound_play") heard->push_back(r.name);
        };
        // Kept so that TearDown can give the previous observer back rather than leave none.
        saved_observer = message_observer;
        message_observer = [](const CrewMessage& m) {
            if (said) said->push_back(m.text ? m.text : "");
        };
        // The caption is a global. Starting from null lets a test show that another person's
        // action never wrote it.
        self_care_caption = nullptr;
    }
    void TearDown() override
    {
        sound_request_observer = nullptr;
        message_observer = saved_observer;
        heard = nullptr;
        said = nullptr;
        self_care_caption = nullptr;
        stranger.cargo_unpacked = nullptr;
        // The gear belongs to the fixture, so the record gives it up before it is destroyed.
        player->fp_character = nullptr;
        player_object = nullptr;
        gamer = saved_gamer;
    }
    CrewMember* self() { return gamer->officers[0].get(); }
    CrewMember* marine() { return gamer->marines[0].get(); }
    // Runs the player's action in frames of ms until it ends; the time it took.
    int run_action(DynamicObject* p, int ms)
    {
        int elapsed = 0;
        while (p->self_care_ms != 0 && elapsed < 200000) {
            use_medical_kit(p, ms);
            elapsed += ms;
        }
        return elapsed;
    }

    FpTestGear gear;
    ObjectDefinition definition;
    std::unique_ptr<Gamer> commander;
    Gamer* saved_gamer = nullptr;
    std::unique_ptr<ShipRecord> player;
    DynamicObject npc;
    DynamicObject stranger;
    std::int16_t stranger_kit[FP_STOCK_COUNT] = {};
    std::vector<std::string> sounds;
    std::vector<std::string> messages;
    MessageObserver saved_observer = nullptr;
};

} // namespace

// self_care_ms is both switch and clock: 0 is idle and a request starts it at 1. For the heal, a
// frame of 32399 ms brings it to 32400, where the closing message is due but not yet given. One
// more millisecond passes that point, sends the message and sets the clock back to 0.
TEST_F(SelfCare, TheHealAndArmourSequencesLastTheirTimeBeforeTheirMessage)
{
    EXPECT_EQ(heal_stages().size(), 49u);
    EXPECT_EQ(armor_stages().size(), 28u);
    struct Case {
        int kind;
        int ms;
        const char* done;
    };
    for (const Case& c : {Case{0, 32400, "YOUR INJURIES HAVE BEEN TREATED"}, Case{2, 10600, "YOUR ARMOUR IS REPAIRED"}}) {
        // Both values are below their limits, since a request that is not needed would be
        // cancelled at once.
        self()->set_life(30);
        player->armor = 50;
        messages.clear();
        request_self_care(player.get(), c.kind);
        ASSERT_EQ(player->self_care_ms, 1);
        use_medical_kit(player.get(), c.ms - 1);
        EXPECT_TRUE(messages.empty()) << c.kind;
        EXPECT_NE(player->self_care_ms, 0);
        use_medical_kit(player.get(), 1);
        EXPECT_EQ(messages, std::vector<std::string>{c.done});
        EXPECT_EQ(player->self_care_ms, 0);
        if (c.kind == 2) {
            EXPECT_EQ(player->armor, 200);
        }
    }
}

// A frame applies the first stage that starts within it and drops the rest. From 10600, 600 ms
// also cover the stages at 10700, 10900 and 11100, yet life becomes 10 and not 35. The clock then
// stands at 11200, so the next 200 ms hold no stage, and 400 more reach the one at 11600.
TEST_F(SelfCare, AFrameLongerThanSeveralStagesAppliesOnlyTheFirst)
{
    // Stages 13..16 (life 10, 20, 30, 35) start at 10600, 10700, 10900 and 11100 ms.
    self()->set_life(5);
    player->self_care_kind = 0;
    player->self_care_ms = 10600;
    use_medical_kit(player.get(), 600);
    EXPECT_EQ(self()->life, 10);
    // A single sound, which confirms that the dropped stages do not play theirs either.
    EXPECT_EQ(sounds, std::vector<std::string>{"KNIFEMISS.WAV"});
    EXPECT_EQ(player->surgery_active, 1);
    use_medical_kit(player.get(), 200);
    EXPECT_EQ(self()->life, 10) << "the stages skipped stay skipped";
    use_medical_kit(player.get(), 400);
    EXPECT_EQ(self()->life, 40) << "the stage at 11600 ms";
}

TEST_F(SelfCare, TheHealRaisesLifeAndLowersFatigueWithCaptionsAndSoundsForThePlayerOnly)
{
    // A player at life 100 with fatigue 30 gets the action, and the boosters rest him.
    self()->set_life(100);
    self()->set_fatigue(30);
    request_self_care(player.get(), 0);
    ASSERT_NE(player->self_care_ms, 0);
    std::vector<std::string> captions;
    int surgery_frames = 0;
    while (player->self_care_ms != 0) {
        // Frames of 100 ms are short enough to take the stages one at a time where they lie
        // closest in the test above, 10600 and 10700.
        use_medical_kit(player.get(), 100);
        surgery_frames += player->surgery_active;
        // Notes a caption only when its text changes, so the list holds the order of captions and
        // not one entry per frame.
        if (self_care_caption && (captions.empty() || captions.back() != self_care_caption))
            captions.push_back(self_care_caption);
    }
    EXPECT_EQ(self()->life, 100);
    EXPECT_EQ(self()->fatigue, 0);
    EXPECT_GT(surgery_frames, 0);
    EXPECT_EQ(player->surgery_active, 0);
    EXPECT_EQ(captions.front(), " CHECKING RADIATION ");
    EXPECT_EQ(captions[captions.size() - 2], " TREATMENT COMPLETED ");
    // The action closes by blanking the caption, which is why the completion text is the last but
    // one.
    EXPECT_EQ(captions.back(), "");
    EXPECT_EQ(sounds.front(), "WEAPON_ZOOM_IN.WAV");
    EXPECT_EQ(sounds.back(), "BEEP01.WAV");

    // Another person heals the same way, silently.
    sounds.clear();
    self_care_caption = nullptr;
    marine()->set_life(20);
    marine()->set_fatigue(90);
    // Started by hand and not through request_self_care, so only the running of the stages is
    // tested for him.
    npc.self_care_kind = 0;
    npc.self_care_ms = 1;
    run_action(&npc, 100);
    EXPECT_EQ(marine()->life, 100);
    EXPECT_EQ(marine()->fatigue, 0);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(self_care_caption, nullptr);
}

// The first use opens the pack: the stock stays at 1 and medpak_uses becomes 1. The second takes
// the pack from the stock and sets the count back to 0. The healing comes with both uses, and the
// other ailments are already gone after the first.
TEST_F(SelfCare, AMedicalPackLastsTwoUsesAndHealsFromTheFirst)
{
    struct Case {
        DynamicObject* person;
        int gain;
    };
    self()->set_life(50);
    self()->set_fatigue(10);
    self()->state |= CREW_INFECTED | CREW_RADIATED;
    marine()->set_life(50);
    marine()->set_fatigue(40);
    stranger.health = 50;
    stranger_kit[ITEM_MEDPAK] = 1;
    marine()->kit[ITEM_MEDPAK] = 1;
    self()->kit[ITEM_MEDPAK] = 1;
    for (const Case& c : {Case{player.get(), 10}, Case{&npc, 34}, Case{&stranger, 34}}) {
        DynamicObject* p = c.person;
        // Low on purpose, so that the rise is visible for each of the three.
        p->condition = p->condition_low = 20;
        p->fatigue_work = 500;
        p->suffocation_ms = 700;
        p->disabled = 1;
        ASSERT_TRUE(use_medpak(p));
        EXPECT_EQ(cargo_count(p, ITEM_MEDPAK), 1) << "the first use keeps the pack";
        EXPECT_EQ(p->medpak_uses, 1);
        EXPECT_EQ(p->fatigue_work, 0);
        EXPECT_EQ(p->suffocation_ms, 0);
        EXPECT_EQ(p->disabled, 0);
        ASSERT_TRUE(use_medpak(p));
        EXPECT_EQ(cargo_count(p, ITEM_MEDPAK), 0);
        EXPECT_EQ(p->medpak_uses, 0);
        EXPECT_FALSE(use_medpak(p)) << "nothing in stock and no pack in use";
        if (p == &stranger) {
            EXPECT_EQ(stranger.health, 100);
            EXPECT_EQ(stranger.condition, 100);
        }
    }
    // Two uses bring the commander from 50 to 70, so one is worth 10. The marine and the stranger
    // gain more and stop at 100.
    EXPECT_EQ(self()->life, 70);
    EXPECT_EQ(self()->fatigue, 0);
    EXPECT_EQ(self()->state & (CREW_INFECTED | CREW_RADIATED), 0);
    EXPECT_EQ(player->condition, 70) << "the commander's condition is his fleet record's";
    EXPECT_EQ(marine()->life, 100);
    // Fatigue falls by 30 over the two uses. The commander had only 10, and his stops at 0.
    EXPECT_EQ(marine()->fatigue, 10);
    EXPECT_EQ(npc.condition, 100);

    // A crew person whose post is gone uses nothing.
    DynamicObject lost;
    lost.crew_index = MARINE + 1; // a post nobody holds
    EXPECT_FALSE(use_medpak(&lost));
}

// A repair unit stays in stock for three uses and is gone with the fourth. Each use restores 34
// points: 34, 68, 102 and 136.
TEST_F(SelfCare, ArmourUnitsLastFourUsesAndNutritionPacksFeed)
{
    marine()->kit[ITEM_ARMOR_REPAIR_UNIT] = 1;
    npc.armor = 0;
    for (int use = 1; use <= 4; ++use) {
        ASSERT_TRUE(use_armor_repair_unit(&npc));
        EXPECT_EQ(npc.armor, std::min(34 * use, 200));
        EXPECT_EQ(marine()->kit[ITEM_ARMOR_REPAIR_UNIT], use < 4 ? 1 : 0) << use;
    }
    EXPECT_EQ(npc.armor_unit_uses, 0);
    // With none in stock it reports success and changes nothing.
    EXPECT_TRUE(use_armor_repair_unit(&npc));
    EXPECT_EQ(npc.armor, 136);

    self()->kit[ITEM_ARMOR_REPAIR_UNIT] = 1;
    // 34 more would make 229, so the limit of 200 has to cut it.
    player->armor = 195;
    EXPECT_TRUE(use_armor_repair_unit(player.get()));
    EXPECT_EQ(player->armor, 200) << "capped at the armour limit";

    self()->kit[ITEM_NUTRIPAK] = 1;
    self()->hunger = 500;
    EXPECT_TRUE(use_nutripak(player.get()));
    // A pack takes 480 off the hunger, 500 to 20. That is also the hunger at which the player
    // first needs one.
    EXPECT_EQ(self()->hunger, 20);
    EXPECT_EQ(self()->kit[ITEM_NUTRIPAK], 0);
    EXPECT_FALSE(use_nutripak(player.get()));
    self()->kit[ITEM_NUTRIPAK] = 1;
    self()->hunger = 100;
    EXPECT_TRUE(use_nutripak(player.get()));
    EXPECT_EQ(self()->hunger, 0) << "the counter does not wrap below 0";
}

// The player needs a medical pack for any loss of life or any fatigue, and a repair for any
// damage, whatever is in stock. Others wait until life is below 60 or fatigue above 80, and armour
// below half its limit. With the stock test on, they also need an item in stock or one already in
// use.
TEST_F(SelfCare, NeedsAnswerByPersonHealthAndStock)
{
    enum Who { PLAYER, MARINE_NPC, STRANGER };
    struct Case {
        Who who;
        int life, fatigue;
        int stock;      // medical packs or armour units
        int uses;       // pack or unit in use
        int stock_test; // 1: only with something to use
        int armor;
        bool medpak, armor_repair;
    };
    // The values sit on both sides of each limit: life 59 and 60, fatigue 80 and 81, armour 99 and
    // 100. A change of any comparison by one shows up in a row.
    const Case cases[] = {
        {PLAYER, 100, 0, 0, 0, 1, 200, false, false},    // perfect health, full armour
        {PLAYER, 100, 1, 0, 0, 1, 199, true, true},      // the player needs no stock
        {MARINE_NPC, 100, 0, 1, 0, 0, 0, false, true},   // perfect health
        {MARINE_NPC, 60, 80, 1, 0, 1, 100, false, false}, // not hurt enough; armour at half
        {MARINE_NPC, 59, 0, 0, 0, 1, 99, false, false},  // hurt, but nothing to use
        {MARINE_NPC, 59, 0, 0, 0, 0, 99, true, true},    // without the stock test
        {MARINE_NPC, 90, 81, 0, 1, 1, 99, true, true},   // a pack or unit in use
        {MARINE_NPC, 59, 0, 1, 0, 1, 50, true, true},
        {STRANGER, 59, 0, 1, 0, 1, 0, true, true},       // life read as health
        {STRANGER, 60, 0, 1, 0, 1, 0, false, true},
        {STRANGER, 10, 0, 0, 0, 1, 0, false, false},
        {STRANGER, 10, 0, 0, 0, 0, 0, true, true},
    };
    for (const Case& c : cases) {
        DynamicObject* p = c.who == PLAYER ? player.get() : c.who == MARINE_NPC ? &npc : &stranger;
        std::int16_t* kit = c.who == PLAYER ? self()->kit : c.who == MARINE_NPC ? marine()->kit : stranger_kit;
        CrewMember* crew = c.who == PLAYER ? self() : marine();
        if (c.who == STRANGER) {
            // He has no crew member, so the row's life goes into the record's own health and the
            // fatigue is left out.
            stranger.health = static_cast<std::uint8_t>(c.life);
            kit[291] = 1;
        } else {
            crew->set_life(static_cast<std::int8_t>(c.life));
            crew->set_fatigue(static_cast<std::int8_t>(c.fatigue));
        }
        // Both items get the same stock, and below the same uses, so one row checks both
        // questions.
        kit[ITEM_MEDPAK] = kit[ITEM_ARMOR_REPAIR_UNIT] = static_cast<std::int16_t>(c.stock);
        p->medpak_uses = p->armor_unit_uses = static_cast<std::uint8_t>(c.uses);
        p->armor = c.armor;
        // The row's index in the table, to find a failing case.
        const std::string at = std::to_string(&c - cases);
        EXPECT_EQ(needs_medpak(p, c.stock_test), c.medpak) << at;
        EXPECT_EQ(needs_armor_repair(p, c.stock_test), c.armor_repair) << at;
    }
    // Hunger counts for the player only.
    self()->hunger = 480;
    marine()->hunger = 480;
    EXPECT_TRUE(needs_nutripak(player.get(), 1));
    EXPECT_FALSE(needs_nutripak(&npc, 1));
    // One below the limit of 480, where the need ends.
    self()->hunger = 479;
    EXPECT_FALSE(needs_nutripak(player.get(), 1));
}

// A request first starts the action and is then taken back if nothing needs doing, leaving the
// clock at 0 and one message for each kind: 0 heals, 1 resupplies and 2 repairs.
TEST_F(SelfCare, RequestsThatAreNotNeededAreCancelledWithTheirMessage)
{
    self()->set_life(100);
    self()->set_fatigue(0);
    player->armor = 200;
    // Full grenades are needed for the ammunition to count as complete, and 8 is the full number
    // of each kind.
    for (int grenade = 24; grenade <= 28; ++grenade) gear->spare_rounds[grenade][0] = 8;
    for (int kind : {0, 1, 2}) request_self_care(player.get(), kind);
    EXPECT_EQ(messages, (std::vector<std::string>{"YOU ARE IN PERFECT HEALTH", "YOU ALREADY HAVE MAX AMMO",
                                                  "YOUR ARMOR IS UNDAMAGED"}));
    EXPECT_EQ(player->self_care_ms, 0);
    EXPECT_EQ(player->supply_wait_ms, 0) << "a refused request starts no wait at the supply platform";
    // Hand grenades count even when none is carried: then the resupply is needed.
    gear->spare_rounds[28][0] = 0;
    request_self_care(player.get(), 1);
    EXPECT_EQ(player->self_care_ms, 1);
    // The wait at the platform is five minutes, counted in ms.
    EXPECT_EQ(player->supply_wait_ms, 300000) << "a started action does";
    // Ends the resupply by hand, because a running action blocks the requests that follow.
    player->self_care_ms = 0;

    // Nothing while an action runs.
    player->armor = 10;
    request_self_care(player.get(), 2);
    request_self_care(player.get(), 0);
    // The heal asked for second leaves no trace: neither the kind nor the clock of the running
    // repair changes.
    EXPECT_EQ(player->self_care_kind, 2);
    EXPECT_EQ(player->self_care_ms, 1);

    // A person without a crew member keeps a heal request.
    messages.clear();
    request_self_care(&stranger, 0);
    EXPECT_EQ(stranger.self_care_ms, 1);
    EXPECT_TRUE(messages.empty());
}

// Just three places are short: item 1 mode 0 with 240 of 300, item 3 mode 0 with none, and item 24
// with 2 of 8. One is filled each second in that order, hence 1000, 2000 and 3000 ms.
TEST_F(SelfCare, ResupplyRefillsOneModeASecondInItemOrderAndEnds)
{
    // Item 1 (mode 1 is never refilled), item 3 with a limit of 100 rounds in 30-round magazines, and
    // frag grenades, which count whether owned or not.
    auto& entry = const_cast<FpWeaponEntry&>(fp_entry(3));
    // The entry belongs to a table shared beyond this test, so the old limit is kept and put back
    // after the loop.
    const int limit_was = entry.modes[0].capacity;
    entry.modes[0].capacity = 100;
    gear.own(1);
    gear.own(3);
    for (int item : {1, 3})
        for (int mode = 0; mode < 3; ++mode) gear->spare_rounds[item][mode] = item == 1 ? 300 : 0;
    gear->spare_rounds[1][0] = 240;
    gear->spare_rounds[3][1] = gear->spare_rounds[3][2] = 300;
    gear->spare_rounds[24][0] = 2;
    for (int grenade = 25; grenade <= 28; ++grenade) gear->spare_rounds[grenade][0] = 8;
    request_self_care(player.get(), 1);
    ASSERT_EQ(player->self_care_ms, 1);
    std::vector<int> refilled_at;
    int ms = 0;
    while (player->self_care_ms != 0 && ms < 20000) {
        // The sum of the three short places changes only in a frame that refills one of them,
        // which gives the time without watching each place.
        const int before = gear->spare_rounds[1][0] + gear->spare_rounds[3][0] + gear->spare_rounds[24][0];
        use_medical_kit(player.get(), 100);
        ms += 100;
        if (gear->spare_rounds[1][0] + gear->spare_rounds[3][0] + gear->spare_rounds[24][0] != before)
            refilled_at.push_back(ms);
    }
    entry.modes[0].capacity = limit_was;
    EXPECT_EQ(refilled_at, (std::vector<int>{1000, 2000, 3000}));
    EXPECT_EQ(gear->spare_rounds[1][0], 300);
    // Three magazines of 30 make 90, and a fourth would pass the limit of 100. The action has to
    // accept this as full or it would never end.
    EXPECT_GE(gear->spare_rounds[3][0], 90) << "as many whole magazines as the limit takes";
    EXPECT_EQ(gear->spare_rounds[24][0], 8);
    EXPECT_EQ(messages, std::vector<std::string>{"YOU NOW HAVE MAX AMMO"});
    EXPECT_LT(ms, 5000) << "a limit that is not a whole number of magazines still ends the action";
}

// Medical packs and repair units are set to a fixed number and not topped up: 5 packs become 2,
// and 0 units become 1. The counts of uses return to 0, so the new items start unused.
TEST_F(SelfCare, RestorationFillsEverythingAndSetsTheStock)
{
    marine()->set_life(10);
    marine()->set_fatigue(70);
    marine()->state |= CREW_INFECTED;
    marine()->kit[ITEM_MEDPAK] = 5;
    marine()->kit[ITEM_ARMOR_REPAIR_UNIT] = 0;
    FpTestGear kit;
    npc.fp_character = kit.get();
    kit.own(2);
    kit->spare_rounds[2][0] = 30;
    kit->spare_rounds[2][2] = 0;
    npc.medpak_uses = 1;
    npc.armor_unit_uses = 3;
    npc.health = 5;
    npc.disabled = 1;
    restore_person(&npc);
    EXPECT_EQ(npc.armor, 200);
    EXPECT_EQ(marine()->life, 100);
    EXPECT_EQ(marine()->fatigue, 0);
    EXPECT_EQ(marine()->state & CREW_INFECTED, 0);
    EXPECT_EQ(npc.condition, 100);
    EXPECT_EQ(npc.health, 100);
    EXPECT_EQ(npc.disabled, 0);
    EXPECT_EQ(kit->spare_rounds[2][0], 300);
    EXPECT_EQ(kit->spare_rounds[2][2], 300);
    EXPECT_EQ(marine()->kit[ITEM_MEDPAK], 2);
    EXPECT_EQ(marine()->kit[ITEM_ARMOR_REPAIR_UNIT], 1);
    EXPECT_EQ(npc.medpak_uses, 0);
    EXPECT_EQ(npc.armor_unit_uses, 0);
    // The gear is a local of this test, and the npc outlives it, so the pointer is dropped here.
    npc.fp_character = nullptr;

    // The commander keeps his own life and fatigue.
    self()->set_life(40);
    restore_person(player.get());
    EXPECT_EQ(self()->life, 40);
}

// The sound comes only when the player's switch really changes. The second switching off is
// silent, and so is the marine's, which leaves one DIE_ON and one DIE_OFF.
TEST_F(SelfCare, TheDieSwitchLocksTheKeysAndSoundsForThePlayer)
{
    command_delays[7] = 0.0f;
    set_die_active(player.get(), 1);
    EXPECT_EQ(player->die_active, 1);
    // Half a second, set as the delay of command 7 when the player's switch is thrown.
    EXPECT_FLOAT_EQ(command_delays[7], 0.5f);
    set_die_active(player.get(), 0);
    set_die_active(player.get(), 0);
    set_die_active(&npc, 1);
    EXPECT_EQ(npc.die_active, 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"DIE_ON.WAV", "DIE_OFF.WAV"}));
    command_delays[7] = 0.0f;

    // The body-hung model of a weapon below item 30 in hand.
    auto* hung = new ModelNode; // the record owns its gear models
    gear->gear_models[3][1] = hung;
    // Item 32 gets a model as well, so the null result further down comes from its number and not
    // from a missing model.
    gear->gear_models[32][1] = new ModelNode;
    EXPECT_EQ(current_weapon_node(player.get()), nullptr);
    gear.hold(3);
    EXPECT_EQ(current_weapon_node(player.get()), hung);
    gear.hold(32);
    EXPECT_EQ(current_weapon_node(player.get()), nullptr) << "devices are no weapons";
}
