// Self-care of persons on foot: medical packs, nutrition packs, armour repair units, the full restoration
// of a supply platform, and the player's timed actions (the medical kit, the resupply and the armour
// overhaul). Also the weapon model in hand and the DIE device switch.
#include "onfoot/self_care.h"

#include "audio/sound.h"
#include "commands/key_commands.h"
#include "crew/craft_status.h"
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "data/weapon_defs.h"
#include "dynamics/cargo.h"
#include "dynamics/condition.h"
#include "dynamics/dynamic_object.h"
#include "hud/cockpit.h"
#include "onfoot/equipment.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

// Gives care to persons on foot in two ways. The immediate way asks a needs_ test and then spends
// a carried pack or unit through the matching use_ function. The timed way is begun by
// request_self_care and moved on by use_medical_kit, which hands each frame to the heal, resupply
// or armour step. All progress lives in the person: self_care_ms is 0 when idle and counts up from
// 1 during an action, and self_care_kind chooses the step. A step ends its action by setting
// self_care_ms back to 0, which lets the next request in.
constexpr std::int32_t SUPPLY_WAIT_MS = 300000; // five minutes before the supply platform serves again

// The life column is a floor and the fatigue column a ceiling, so their order matters: life climbs
// from 10 to 100 over the surgery rows and fatigue falls from 90 to 0 over the booster rows. With
// fatigue 55, the rows down to 60 change nothing and the row with 50 is the first to act.
constexpr CareStage heal_table[] = {
    {500, nullptr, " CHECKING RADIATION ", 0, 0, 100},
    {1000, "WEAPON_ZOOM_IN.WAV", " CHECKING RADIATION ", 0, 0, 100},
    {500, nullptr, " DERADIATING ", 2, 0, 100},
    {500, "BEEP03.WAV", nullptr, 2, 0, 100},
    {500, "GRENADE_PIN.WAV", nullptr, 2, 0, 100},
    {500, "BEEP02.WAV", nullptr, 2, 0, 100},
    {500, nullptr, " CHECKING INFECTION ", 0, 0, 100},
    {1500, "WEAPON_ZOOM_OUT.WAV", nullptr, 0, 0, 100},
    {600, nullptr, " INNOCULATING ", 4, 0, 100},
    {1000, "MEDIKIT_MID.WAV", nullptr, 4, 0, 100},
    {500, nullptr, " ANALYZING INJURIES ", 0, 0, 100},
    {2500, "COMPUTER1.WAV", nullptr, 0, 0, 100},
    {500, nullptr, " PERFORMING SURGERY ", 1, 0, 100},
    {100, "KNIFEMISS.WAV", nullptr, 1, 10, 100},
    {200, "KNIFEMISS.WAV", nullptr, 1, 20, 100},
    {200, "KNIFEMISS.WAV", nullptr, 1, 30, 100},
    {500, "KNIFEHITBODY.WAV", nullptr, 1, 35, 100},
    {1000, "PLAYER_PAIN2.WAV", nullptr, 1, 40, 100},
    {1000, "PLAYER_TIRED.WAV", nullptr, 1, 45, 100},
    {500, "KNIFEHITBODY.WAV", nullptr, 1, 50, 100},
    {500, "PLAYER_PAIN3.WAV", nullptr, 1, 55, 100},
    {1000, "PLAYER_TIRED.WAV", nullptr, 1, 60, 100},
    {500, "KNIFEHITBODY.WAV", nullptr, 1, 65, 100},
    {500, "PLAYER_DEATH2.WAV", nullptr, 1, 70, 100},
    {1000, "PLAYER_TIRED.WAV", nullptr, 1, 75, 100},
    {500, "KNIFEHITWALL.WAV", nullptr, 1, 80, 100},
    {1000, "PLAYER_PAIN3.WAV", nullptr, 1, 85, 100},
    {500, "PLAYER_TIRED.WAV", " ANALYZING INJURIES ", 1, 85, 100},
    {500, "COMPUTER1.WAV", nullptr, 1, 85, 100},
    {1000, "PLAYER_TIRED.WAV", nullptr, 1, 85, 100},
    {1000, "PLAYER_TIRED.WAV", nullptr, 1, 85, 100},
    {1000, "PLAYER_TIRED.WAV", " PERFORMING FURTHER SURGICAL PROCEDURES ", 1, 85, 100},
    {500, "KNIFEHITBODY.WAV", nullptr, 1, 95, 100},
    {1000, "PLAYER_DEATH3.WAV", nullptr, 1, 99, 100},
    {500, nullptr, " CHECKING FATIGUE ", 1, 100, 100},
    {2500, "COMPUTER1.WAV", nullptr, 0, 0, 100},
    {500, nullptr, " ADMINISTERING FF BOOSTERS ", 8, 0, 100},
    {500, "WCHARGE_START.WAV", nullptr, 8, 0, 90},
    {100, "WCHARGE_MID.WAV", nullptr, 8, 0, 80},
    {100, "WCHARGE_MID.WAV", nullptr, 8, 0, 70},
    {100, "WCHARGE_MID.WAV", nullptr, 8, 0, 60},
    {100, "WCHARGE_MID.WAV", nullptr, 8, 0, 50},
    {100, "WCHARGE_MID.WAV", nullptr, 8, 0, 40},
    {100, "WCHARGE_MID.WAV", nullptr, 8, 0, 30},
    {100, "WCHARGE_MID.WAV", nullptr, 8, 0, 20},
    {100, "WCHARGE_MID.WAV", nullptr, 8, 0, 10},
    {1000, "WCHARGE_END.WAV", nullptr, 8, 0, 0},
    {1000, "BEEP01.WAV", " TREATMENT COMPLETED ", 0, 0, 0},
    {1000, nullptr, "", 0, 0, 0},
};

// The effect columns stay 0 because armor_step itself sets the armour. The durations add up to
// 10600 ms, so changing a row also changes how long the person goes without armour.
constexpr CareStage armor_table[] = {
    {500, nullptr, " REMOVING ARMOR ", 0, 0, 0},
    {500, nullptr, " REMOVING ARMOR ", 0, 0, 0},
    {1000, "ITEM_THROW.WAV", nullptr, 0, 0, 0},
    {500, nullptr, " PERFORMING REPAIRS ", 0, 0, 0},
    {200, "SHOT_HITWALL01.WAV", nullptr, 0, 0, 0},
    {300, "SHOT_HITWALL10.WAV", nullptr, 0, 0, 0},
    {300, "SHOT_HITWALL04.WAV", nullptr, 0, 0, 0},
    {200, "SHOT_HITWALL02.WAV", nullptr, 0, 0, 0},
    {200, "SHOT_HITWALL13.WAV", nullptr, 0, 0, 0},
    {200, "HIT_NO_SHIELD2.WAV", nullptr, 0, 0, 0},
    {300, "SHOT_HITWALL09.WAV", nullptr, 0, 0, 0},
    {300, "SHOT_HITWALL11.WAV", nullptr, 0, 0, 0},
    {300, "USE_STATION.WAV", nullptr, 0, 0, 0},
    {200, "SHOT_HITWALL12.WAV", nullptr, 0, 0, 0},
    {300, "SHOT_HITWALL11.WAV", nullptr, 0, 0, 0},
    {400, "SHOT_HITWALL10.WAV", nullptr, 0, 0, 0},
    {300, "SHIELD_ON.WAV", nullptr, 0, 0, 0},
    {300, "SHOT_HITWALL13.WAV", nullptr, 0, 0, 0},
    {200, "GRENADE_PIN.WAV", nullptr, 0, 0, 0},
    {200, "SHOT_HITWALL01.WAV", nullptr, 0, 0, 0},
    {300, "SHOT_HITWALL12.WAV", nullptr, 0, 0, 0},
    {300, "GRENADE_PIN.WAV", nullptr, 0, 0, 0},
    {300, "SHOT_HITWALL04.WAV", nullptr, 0, 0, 0},
    {300, "SHOT_HITWALL01.WAV", nullptr, 0, 0, 0},
    {200, nullptr, " REPLACING ARMOR ", 0, 0, 0},
    {500, "WCHARGE_END.WAV", nullptr, 0, 0, 0},
    {1000, "BEEP01.WAV", " ARMOR MAINTENANCE COMPLETED ", 0, 0, 0},
    {1000, nullptr, "", 0, 0, 0},
};

bool is_player_person(const DynamicObject* p)
{
    return p && p == static_cast<const DynamicObject*>(player_object);
}

// A crew person: linked to a roster post, or the commander on foot.
bool is_crew_person(const DynamicObject* p)
{
    return p->crew_index >= 0 || p->fleet_slot == FLEET_ON_FOOT;
}

// A roster index wins; without one, the commander on foot falls back to member 0. Others get null,
// which callers must test before they read life or fatigue.
CrewMember* crew_of(const DynamicObject* p)
{
    if (p->crew_index >= 0) return crew_member_by_index(p->crew_index);
    return p->fleet_slot == FLEET_ON_FOOT ? crew_member_by_index(0) : nullptr;
}

int life_of(const CrewMember* crew)
{
    return crew->life;
}

int fatigue_of(const CrewMember* crew)
{
    return crew->fatigue;
}

void care_message(const char* text)
{
    static const char* const beep[] = {"BEEP01.WAV", nullptr};
    crew_message(0, text, beep, 500, 15, 4);
}

void play_from(DynamicObject* p, const char* wav, const char* follow_up = nullptr)
{
    sound_play(wav, follow_up, p, 0.0f, 1.0f, 0.0f);
}

// The condition back to full: 100 outside the fleet, else the fleet record's system condition; the
// person is no longer disabled.
void restore_condition(DynamicObject* p)
{
    const int value = p->fleet_slot < 0 ? 100 : craft_system_condition(p);
    p->condition = static_cast<std::int16_t>(value);
    p->condition_low = static_cast<std::int16_t>(value);
    if (p->disabled) set_disabled(p, 0);
}

bool holds_medpak(const DynamicObject* p, int stock_test)
{
    // use_medpak takes the pack out of the cargo at its second use, so a count of 1 means an
    // opened pack with one use left. A stock_test of 0 waives the stock question.
    return stock_test == 0 || p->medpak_uses == 1 || cargo_count(p, ITEM_MEDPAK) > 0;
}

// Rounds of a fire mode as a resupply counts them: loaded plus whole magazines (or loose grenades);
// -1 for a mode whose rounds are not counted.
int counted_rounds(const FpCharacter* c, int item, int mode)
{
    const int magazines = fp_rounds_available(c, item, mode);
    // A negative magazine count must leave here as -1, or the product below would turn it into a
    // false total. As a worked case, 12 loaded rounds and 3 magazines of 30 count as 12 + 3 * 30 =
    // 102.
    if (magazines < 0) return -1;
    return c->loaded_rounds[item][mode] + magazines * fp_entry(item).modes[mode].i1;
}

int mode_limit(int item, int mode)
{
    return fp_entry(item).modes[mode].capacity;
}

// Held for a resupply: owned, and hand grenades always.
bool resupply_holds(const FpCharacter* c, int item)
{
    return (item >= FP_FIRST_GRENADE && item <= FP_LAST_GRENADE) || fp_has_item(c, item);
}

bool below_limit(const FpCharacter* c, int item, int mode)
{
    // Item 1 in mode 1 is kept out of resupply, restoration and the refusal test alike, since all
    // three ask this function. Uncounted modes (-1) fail the test below as well, and a mode
    // exactly at its limit counts as full.
    if (item == 1 && mode == 1) return false;
    const int n = counted_rounds(c, item, mode);
    return n >= 0 && n < mode_limit(item, mode);
}

// Sound 1 (reload) of an item and mode, as the gear plays the sounds of the weapon in hand.
void item_reload_sound(DynamicObject* p, int item, int mode)
{
    const FpWeaponEntry& e = fp_entry(item);
    std::string name = e.sounds[1];
    // The text from '@' on is dropped before the suffix is added. A name "X@Y" gives "X.wav", or
    // "X2.wav" for mode 1 of an item from 5 up that has at least two modes.
    if (const std::size_t at = name.find('@'); at != std::string::npos) name.resize(at);
    if (name.empty()) return;
    name += item >= 5 && e.mode_count >= 2 ? std::to_string(mode + 1) + ".wav" : std::string(".wav");
    sound_play(name.c_str(), nullptr, is_player_person(p) ? nullptr : p, 0.0f, 1.0f, 0.0f);
}

// The stage whose start lies in [from, to), or null.
const CareStage* stage_started(std::span<const CareStage> stages, int from, int to)
{
    int start = 0;
    for (const CareStage& s : stages) {
        // The window is half open, so a start equal to its end is left to the next frame and no
        // stage fires twice. With durations 500 and 1000 the starts are 0, 500 and 1500: a frame
        // from 490 to 510 returns the second stage, and one from 510 to 530 returns null.
        if (start >= from && start < to) return &s;
        start += s.ms;
    }
    return nullptr;
}

void stage_feedback(DynamicObject* p, const CareStage& s)
{
    // The stage effects are applied in heal_step before this call, so other persons are still
    // treated, just without caption and sound.
    if (!is_player_person(p)) return;
    if (s.caption) self_care_caption = s.caption;
    if (s.sound) play_from(p, s.sound);
}

void heal_step(DynamicObject* p, int from)
{
    const auto stages = heal_stages();
    if (const CareStage* s = stage_started(stages, from, p->self_care_ms)) {
        CrewMember* crew = crew_of(p);
        // Surgery can only raise life. Someone at 50 passes the rows up to 50 unchanged and is
        // first lifted by the row with 55.
        if ((s->effects & CARE_SURGERY) && crew && life_of(crew) != 100 && life_of(crew) < s->life) {
            crew->set_life(static_cast<std::int8_t>(s->life));
            restore_condition(p);
        }
        if ((s->effects & CARE_BOOSTERS) && crew && fatigue_of(crew) > s->fatigue)
            crew->set_fatigue(static_cast<std::int8_t>(s->fatigue));
        // The flag is rewritten only when a stage starts, so it holds its value through the frames
        // between two starts.
        if (is_player_person(p)) player_object->surgery_active = (s->effects & CARE_SURGERY) ? 1 : 0;
        stage_feedback(p, *s);
    }
    // The count began at 1, so exceeding the sum means that the full duration has passed, the last
    // stage included.
    if (p->self_care_ms > care_sequence_ms(stages)) {
        care_message("YOUR INJURIES HAVE BEEN TREATED");
        p->self_care_ms = 0;
        if (is_player_person(p)) player_object->surgery_active = 0;
    }
}

// One fire mode a second, in item order. Each mode is visited once per action: after its top-up it
// counts as done even when the magazines do not add up to its limit exactly, so that the action ends.
void resupply_step(DynamicObject* p)
{
    // Here the counter serves as a timer for one top-up, not as a position in a table of stages.
    if (p->self_care_ms < 1000) return;
    FpCharacter* c = p->fp_character;
    // One number holds item and mode as item * 4 + mode; 27, for example, is item 6, mode 3. A
    // person without a character skips the loop and the action ends at once.
    for (int at = std::max(p->resupply_next, 0); c && at < 30 * 4; ++at) {
        const int item = at / 4, mode = at % 4;
        if (!resupply_holds(c, item) || !below_limit(c, item, mode)) continue;
        if (is_player_person(p)) item_reload_sound(p, item, mode);
        // below_limit has just proved the shortfall positive: with a limit of 120 and 102 counted,
        // 18 rounds are asked for.
        fp_add_rounds(c, item, mode, mode_limit(item, mode) - counted_rounds(c, item, mode));
        p->resupply_next = at + 1;
        // Back to 1 and not 0, because 0 would mean idle and use_medical_kit would stop advancing
        // the action before the remaining modes were served.
        p->self_care_ms = 1;
        return;
    }
    care_message("YOU NOW HAVE MAX AMMO");
    p->self_care_ms = 0;
}

void armor_step(DynamicObject* p, int from)
{
    const auto stages = armor_stages();
    // Armour is held at 0 in each frame of the action and returns in full at the end, so the
    // person is unprotected meanwhile and has no partial repair to keep.
    p->armor = 0;
    if (const CareStage* s = stage_started(stages, from, p->self_care_ms)) stage_feedback(p, *s);
    if (p->self_care_ms > care_sequence_ms(stages)) {
        p->armor = person_max_armor(p);
        care_message("YOUR ARMOUR IS REPAIRED");
        p->self_care_ms = 0;
    }
}

} // namespace

std::span<const CareStage> heal_stages()
{
    return heal_table;
}

std::span<const CareStage> armor_stages()
{
    return armor_table;
}

int care_sequence_ms(std::span<const CareStage> stages)
{
    int total = 0;
    // An empty span gives 0. The step functions compare against this sum, so the end of an action
    // follows the tables without a separate constant.
    for (const CareStage& s : stages) total += s.ms;
    return total;
}

bool needs_medpak(DynamicObject* p, int stock_test)
{
    if (!p) return false;
    // Persons without a crew record are judged by health, as they have no life or fatigue to read.
    if (!is_crew_person(p)) return p->health < 60 && holds_medpak(p, stock_test);
    const CrewMember* crew = crew_of(p);
    if (!crew || (life_of(crew) == 100 && fatigue_of(crew) == 0)) return false;
    // The player qualifies with the slightest injury or fatigue and without a stock test;
    // use_medpak makes its own and returns false when there is no pack. Other crew wait until life
    // is below 60 or fatigue above 80.
    if (is_player_person(p)) return true;
    return holds_medpak(p, stock_test) && (life_of(crew) < 60 || fatigue_of(crew) > 80);
}

bool needs_nutripak(DynamicObject* p, int)
{
    // Eating from packs concerns the player alone. The second argument is ignored, so the stock is
    // tested in use_nutripak.
    if (!is_player_person(p)) return false;
    const CrewMember* crew = crew_of(p);
    return crew && crew->hunger_percent() > 99;
}

bool needs_armor_repair(DynamicObject* p, int stock_test)
{
    if (!p) return false;
    const int limit = person_max_armor(p);
    if (is_player_person(p)) return p->armor < limit;
    // Others wait until less than half is left, in whole numbers: a limit of 75 gives 37, so
    // armour 36 qualifies and 37 does not. The player qualifies with any loss.
    if (p->armor >= limit * 50 / 100) return false;
    return !(stock_test && p->armor_unit_uses == 0 && cargo_count(p, ITEM_ARMOR_REPAIR_UNIT) == 0);
}

bool use_medpak(DynamicObject* p)
{
    if (!p) return false;
    CrewMember* crew = crew_of(p);
    // This refusal comes before the use counter moves, so no pack is spent on a crew person whose
    // record cannot be found.
    if (is_crew_person(p) && !crew) return false;
    if (p->medpak_uses == 0 && cargo_count(p, ITEM_MEDPAK) == 0) return false;
    // A pack serves twice: the first use sets the counter to 1 and leaves the cargo alone, the
    // second resets it and removes the pack.
    if (++p->medpak_uses >= 2) {
        p->medpak_uses = 0;
        cargo_add(p, ITEM_MEDPAK, -1);
    }
    const int gain = is_player_person(p) ? 10 : 34;
    if (crew) {
        crew->clear_flags(CREW_INFECTED | CREW_RADIATED);
        // Life is capped at 100 and fatigue stops at 0. A player with life 85 and fatigue 10 goes
        // to 95 and 0, while another crew person with life 85 reaches 100.
        crew->set_life(static_cast<std::int8_t>(std::min(life_of(crew) + gain, 100)));
        crew->set_fatigue(static_cast<std::int8_t>(std::max(fatigue_of(crew) - 15, 0)));
    } else {
        p->health = static_cast<std::uint8_t>(std::min(p->health + gain, 100));
        p->condition = p->health;
    }
    p->fatigue_work = 0;
    p->suffocation_ms = 0;
    restore_condition(p);
    return true;
}

bool use_nutripak(DynamicObject* p)
{
    if (!p || cargo_count(p, ITEM_NUTRIPAK) <= 0) return false;
    // The counter is unsigned: a meal takes it to 0 at most.
    if (CrewMember* crew = crew_of(p))
        crew->hunger = static_cast<std::uint16_t>(std::max(crew->hunger - CREW_MEAL_HUNGER, 0));
    cargo_add(p, ITEM_NUTRIPAK, -1);
    return true;
}

bool use_armor_repair_unit(DynamicObject* p)
{
    if (!p) return false;
    if (cargo_count(p, ITEM_ARMOR_REPAIR_UNIT) <= 0) return true;
    // A unit serves four times and leaves the cargo at the fourth use.
    if (++p->armor_unit_uses >= 4) {
        p->armor_unit_uses = 0;
        cargo_add(p, ITEM_ARMOR_REPAIR_UNIT, -1);
    }
    p->armor = std::min(p->armor + (is_player_person(p) ? 10 : 34), person_max_armor(p));
    return true;
}

void self_care_step(DynamicObject* p)
{
    if (!p) return;
    bool used = needs_medpak(p, 1) && use_medpak(p);
    // A statement of its own, so that a used medical pack does not keep the player from eating in
    // the same call; both together still give one sound.
    if (needs_nutripak(p, 1) && use_nutripak(p)) used = true;
    if (used) sound_play("MEDIKIT_START.WAV", "MEDIKIT_MID.WAV", p, 0.0f, 1.0f, 0.0f);
}

void armor_repair_step(DynamicObject* p)
{
    if (p && needs_armor_repair(p, 1) && use_armor_repair_unit(p)) play_from(p, "WCHARGE_MID.WAV");
}

void restore_person(DynamicObject* p)
{
    if (!p) return;
    p->armor = person_max_armor(p);
    // The test is above 0, so member 0, the record crew_of falls back to for the commander, keeps
    // its life and fatigue here.
    if (p->crew_index > 0)
        if (CrewMember* crew = crew_of(p)) {
            crew->clear_flags(CREW_INFECTED | CREW_RADIATED);
            crew->set_life(100);
            crew->set_fatigue(0);
        }
    p->condition = 100;
    p->condition_low = 100;
    p->health = 100;
    p->fatigue_work = 0;
    p->suffocation_ms = 0;
    if (p->disabled) set_disabled(p, 0);
    if (FpCharacter* c = p->fp_character)
        for (int item = 1; item <= 23; ++item) {
            // Unlike resupply_holds, this makes no exception for hand grenades: they are topped up
            // only if the person has them.
            if (!fp_has_item(c, item)) continue;
            for (int mode = 0; mode < 4; ++mode)
                if (below_limit(c, item, mode))
                    fp_add_rounds(c, item, mode, mode_limit(item, mode) - counted_rounds(c, item, mode));
        }
    p->medpak_uses = 0;
    p->armor_unit_uses = 0;
    // The difference brings the stock to the target from either side: with none, 2 are added, and
    // with 5 the amount is -3. The use counters are cleared above, so no pack starts half used.
    cargo_add(p, ITEM_MEDPAK, 2 - cargo_count(p, ITEM_MEDPAK));
    cargo_add(p, ITEM_ARMOR_REPAIR_UNIT, 1 - cargo_count(p, ITEM_ARMOR_REPAIR_UNIT));
}

void request_self_care(DynamicObject* p, int kind)
{
    // A running action cannot be replaced or restarted, which protects its counter and its kind.
    if (!p || p->self_care_ms != 0) return;
    p->self_care_kind = kind;
    p->self_care_ms = 1;
    p->resupply_next = 0;
    const char* refusal = nullptr;
    if (kind == CARE_HEAL) {
        const CrewMember* crew = crew_of(p);
        if (crew && life_of(crew) == 100 && fatigue_of(crew) == 0) refusal = "YOU ARE IN PERFECT HEALTH";
    } else if (kind == CARE_RESUPPLY) {
        bool missing = false;
        // The search stops at the first mode below its limit. Without a character nothing is found
        // missing, so the request is refused.
        for (int item = 0; item <= 28 && !missing && p->fp_character; ++item)
            for (int mode = 0; mode < 4 && !missing; ++mode)
                missing = resupply_holds(p->fp_character, item) && below_limit(p->fp_character, item, mode);
        if (!missing) refusal = "YOU ALREADY HAVE MAX AMMO";
    } else if (kind == CARE_ARMOR) {
        if (p->armor == person_max_armor(p)) refusal = "YOUR ARMOR IS UNDAMAGED";
    }
    if (refusal) {
        // The count was set to 1 above and must return to 0, or the refused action would run.
        // Leaving here also spares the person the supply wait.
        p->self_care_ms = 0;
        care_message(refusal);
        return;
    }
    // A started action keeps the supply platform from being used again for five minutes.
    p->supply_wait_ms = SUPPLY_WAIT_MS;
}

void use_medical_kit(DynamicObject* p, int ms)
{
    // Only a running action advances: an idle person starts nothing here.
    if (!p || p->self_care_ms == 0) return;
    // The old count is kept because the heal and armour steps look for stage starts between it and
    // the new one.
    const int from = p->self_care_ms;
    p->self_care_ms += ms;
    switch (p->self_care_kind) {
    case CARE_HEAL: heal_step(p, from); break;
    case CARE_RESUPPLY: resupply_step(p); break;
    case CARE_ARMOR: armor_step(p, from); break;
    // An unknown kind goes idle at once; otherwise its count would stay above 0 and block later
    // requests.
    default: p->self_care_ms = 0; break;
    }
}

ModelNode* current_weapon_node(DynamicObject* p)
{
    const FpCharacter* c = p ? p->fp_character : nullptr;
    const int item = fp_current_weapon(c);
    // The range test guards the index into gear_models, so a weapon number such as -1 gives null.
    return item >= 0 && item < 30 ? c->gear_models[item][1] : nullptr;
}

void set_die_active(DynamicObject* p, int flag)
{
    if (!p) return;
    command_delays[7] = 0.5f;
    // Any nonzero flag becomes 1, so the comparison below sees a real change and not, say, 5
    // against 1.
    const std::uint8_t on = flag ? 1 : 0;
    // The player hears the device switch; a call that leaves the flag as it was switches nothing.
    if (is_player_person(p) && on != p->die_active) play_from(p, on ? "DIE_ON.WAV" : "DIE_OFF.WAV");
    p->die_active = on;
}
