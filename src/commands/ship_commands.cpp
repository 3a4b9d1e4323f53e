// The elementary commands on a craft's shields, thrust, engines, reactor, tractor beam, cloak and
// weapons, shared by the key commands, the menus, the craft AI and the commander's update. A command made
// inside another goes straight to the work.
#include "commands/craft_orders.h"
#include "commands/ship_commands.h"

#include "audio/sound.h"
#include "commands/key_commands.h"
#include "core/integer_math.h"
#include "crew/craft_weapons.h"
#include "crew/craft_readiness.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "crew/ship_system.h"
#include "data/asset_classes.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/model_tags.h"
#include "dynamics/motion_helpers.h"
#include "hud/contact_list.h"
#include "hud/screen_effects.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <string>

// ship_command_outputs_reset repeats these three calls; a new default has to go into both places,
// or a reset would bring back the old one.
ShipCommandOutputs ship_command_outputs = {crew_message, sound_play, sound_queue_delayed};

void ship_command_outputs_reset()
{
    ship_command_outputs = {crew_message, sound_play, sound_queue_delayed};
}

void ship_voice(int speaker, const char* key, int time_ms, int kind)
{
    // The voices array points into this string, so it must live until the call returns, and the
    // receiver may not keep the pointer afterwards. Key "JXV88ITO" gives "JXV88ITO.WAV".
    const std::string wav = std::string(key) + ".WAV";
    const char* const voices[] = {wav.c_str(), nullptr};
    ship_command_outputs.crew_message(speaker, message_text(key), voices, time_ms, 15, kind);
}

namespace {

constexpr int ITEM_ENGINE_FUEL = 71; // feeds the engines, the reactor and the tractor
constexpr int ITEM_CLOAK_FUEL = 58;
constexpr int CONSUMER_ENGINES = 3;
constexpr int CONSUMER_SHIELD = 8;
constexpr int CONSUMER_CLOAK = 13;
constexpr int CONSUMER_TRACTOR = 17;
constexpr int SYSTEM_TRACTOR = 29;     // of the capital ship
constexpr int SYSTEM_CLOAK = 20;       // of the capital ship
constexpr int SHUTTLE_SYSTEM_TRACTOR = 10;
constexpr std::uint8_t FIRE_CONTROL_FLAG = 0x80;

// The gate for the commands that take any dynamic object: the downcast is valid only for a fleet
// record, so anything else becomes null and the command does nothing.
ShipRecord* fleet_craft(DynamicObject* object)
{
    return object && is_fleet_record(object) ? static_cast<ShipRecord*>(object) : nullptr;
}

bool in_stock(int item)
{
    // Without a gamer record the stock counts as empty, and the craft's own reserve decides.
    return gamer && gamer->item_count(item) > 0;
}

void play_at(const char* wav, ShipRecord* craft)
{
    ship_command_outputs.sound_play(wav, nullptr, craft, 0.0f, 1.0f, 0.0f);
}

// The class of the craft: the one its fleet slot (the capital ship and its carried craft) holds in
// the commander record, else its own.
const AssetClass* craft_class(const ShipRecord* craft)
{
    if (craft->fleet_slot >= 0 && craft->fleet_slot <= 48)
        if (const AssetClass* c = craft_asset_class(craft)) return c;
    return craft->asset;
}

// Without a class there is no list of systems it lacks.
bool class_has_system(const ShipRecord* craft, int system)
{
    const AssetClass* c = craft_class(craft);
    return !c || c->HasSystem(system);
}

// Zeroes the shield level and setting and leaves the thrust alone. The early return when both are
// 0 keeps the two sounds from being queued again.
void full_stop(ShipRecord* r)
{
    if (r->shield_level == 0 && r->shield_setting == 0) return;
    r->shield_level = 0;
    r->shield_setting = 0;
    if (r == player_object) {
        ship_command_outputs.sound_queue_delayed("JXV15.WAV", 1000);
        ship_command_outputs.sound_queue_delayed("JXV29.WAV", 1000);
    }
}

void release_tractor(ShipRecord* r)
{
    // A tow is not released during a jump anomaly, whoever asks for it.
    if (!(r->is_command_craft || r->is_shuttle) || !r->towed || r->jump_anomaly) return;
    DynamicObject* towed = as_dynamic(r->towed);
    // Both ends of the link are cleared before the colour is updated, so the update cannot see the
    // old tow.
    if (towed) towed->towed_by = nullptr;
    r->towed = nullptr;
    if (towed) update_contact_colour(towed);
    ship_voice(8, "JXV88ITO");
}

// Changes the shield setting, not the thrust, in shares of max_throttle. With a maximum of 200 a
// step is 50: mode 1 takes 180 to 200, not 230, and mode 3 takes 30 to 0, not -20. A command craft
// whose shield system has status 0 ignores every mode, even 4.
void set_throttle(ShipRecord* r, int mode, int n)
{
    if (r->max_throttle == 0) return;
    if (r->is_command_craft && ship_system_status(CONSUMER_SHIELD) == 0) return;
    const int max = r->max_throttle;
    const int old = r->shield_setting;
    int value;
    switch (mode) {
    case 0: value = muldiv_saturating(max, n, 100); break; // taken as it comes, even above the maximum
    case 1: value = std::min(old + max / 4, max); break;
    case 2: value = max; break;
    case 3: value = std::max(old - max / 4, 0); break;
    case 4: value = 0; break;
    default: return;
    }
    r->shield_setting = static_cast<std::int16_t>(value);
    // Read back after the narrowing to 16 bits, so the tests below go by the value really stored.
    const int now = r->shield_setting;
    // Shields and towing exclude each other: any setting above or below 0 lets the tow go, even if
    // it did not change, and tractor_engage zeroes the shields in turn.
    if (now != 0) release_tractor(r);
    if (r == player_object && r->is_command_craft && now != old)
        ship_voice(8, now == 0 ? "JXV87GTO" : old == 0 ? "JXV87FTO" : "JXV87HTO");
}

// A command craft may run on stocked fuel or its own reserve and also needs a status of at least 5
// for its engines; other craft have only their reserve. For all of them the reactor must already
// be running, and engines already on are left alone without a second sound.
void start_engines(ShipRecord* r)
{
    if (r->is_command_craft) {
        if (ship_system_status(CONSUMER_ENGINES) < 5) return;
        if (!in_stock(ITEM_ENGINE_FUEL) && r->fuel_reserve < 1) return;
        if (object_is_immobile(r)) return;
    } else {
        if (r->fuel_reserve < 1) return;
        if (!r->is_other_craft && object_is_immobile(r)) return;
    }
    if (r->engines_running || !r->reactor_running) return;
    r->engines_running = 1;
    shake_ship_view(r, 10);
    play_at(r->is_command_craft ? "CC_ENGINE_START.WAV" : "FIGHTER_ENGINE_START.WAV", r);
    attach_trail_effects(r);
}

void stop_engines(ShipRecord* r)
{
    if (!r->engines_running) return;
    r->engines_running = 0;
    play_at(r->is_command_craft ? "CC_ENGINE_STOP.WAV" : "FIGHTER_ENGINE_STOP.WAV", r);
    // Cleared with the engines, so a later start does not resume the old thrust.
    r->thrust_setting = 0;
    detach_trail_effects(r);
}

void drop_cloak(ShipRecord* r)
{
    // States 0 and 3 return before the voice, so a repeated order stays silent.
    if (!r->is_command_craft || r->cloak_state == 0 || r->cloak_state == 3) return;
    ship_voice(8, "JXV87DTO");
    cloak_disengage(r);
}

} // namespace

void craft_full_stop(DynamicObject* craft)
{
    if (ShipRecord* r = fleet_craft(craft)) full_stop(r);
}

// Does the same work as craft_full_stop, since full_stop acts on the shield values alone.
void shields_off(DynamicObject* craft)
{
    if (ShipRecord* r = fleet_craft(craft)) full_stop(r);
}

void craft_set_throttle(ShipRecord* craft, int mode, int n)
{
    if (craft) set_throttle(craft, mode, n);
}

void player_set_throttle(int mode, int n)
{
    if (player_object) set_throttle(player_object, mode, n);
}

void player_set_thrust_preset(int index)
{
    ShipRecord* r = player_object;
    if (!r || index < 0 || index > 9) return;
    const int old = r->thrust_setting;
    const float max = r->definition ? static_cast<float>(r->definition->max_speed) : 0.0f;
    // The table entry is a percentage of max_speed, and the cast drops any fraction: an entry of
    // 50 with a max_speed of 300 gives 150. Without a definition the maximum is 0, and so is the
    // thrust.
    r->thrust_setting = static_cast<std::int32_t>(static_cast<float>(thrust_preset_table[index]) * max * 0.01f);
    if (r->is_command_craft) {
        if (old == 0 && r->thrust_setting != 0)
            ship_voice(2, "JXV81AFO");
        else if (old != 0 && r->thrust_setting == 0)
            ship_voice(2, "JXV81BFO");
    }
    // The setting is stored first, and start_engines may still refuse for want of fuel, power or a
    // reactor; the setting then stays as chosen.
    if (r->thrust_setting != 0 && !r->engines_running) start_engines(r);
}

void engines_start(DynamicObject* craft)
{
    if (ShipRecord* r = fleet_craft(craft)) start_engines(r);
}

void engines_stop(DynamicObject* craft)
{
    if (ShipRecord* r = fleet_craft(craft)) stop_engines(r);
}

void reactor_start(DynamicObject* craft)
{
    ShipRecord* r = fleet_craft(craft);
    // Only a command craft whose slot is in use passes, and an immobile one is refused. The fuel
    // test below accepts either stock or reserve.
    if (!r || !r->is_command_craft || object_is_immobile(r) || r->state != SLOT_IN_USE) return;
    if (!in_stock(ITEM_ENGINE_FUEL) && r->fuel_reserve <= 0) return;
    if (r->reactor_running) return;
    r->reactor_running = 1;
    if (gamer) gamer->reactor_output = 100;
    play_at("CC_REACTOR_START.WAV", r);
    shake_ship_view(r, 64);
}

void reactor_stop(DynamicObject* craft)
{
    ShipRecord* r = fleet_craft(craft);
    if (!r || !r->is_command_craft || !r->reactor_running) return;
    // What depends on the reactor goes down before it does. Each helper skips what is already off,
    // so this works from any state, but release_tractor still refuses during a jump anomaly and a
    // tow can outlast the reactor.
    r->state_flags &= static_cast<std::uint8_t>(~FIRE_CONTROL_FLAG);
    full_stop(r);
    stop_engines(r);
    release_tractor(r);
    drop_cloak(r);
    r->reactor_running = 0;
    if (gamer) gamer->reactor_output = 0;
    play_at("CC_REACTOR_STOP.WAV", r);
}

// Returns true even when there is no craft or the reactor was already off, so the result does not
// tell whether anything stopped.
bool player_reactor_stop()
{
    reactor_stop(player_object);
    return true;
}

void tractor_engage(ShipRecord* craft)
{
    if (!craft || !(craft->is_command_craft || craft->is_shuttle) || !craft->hud_target) return;
    // Both orders are written before the checks below, so they remain set when the tractor is then
    // refused.
    craft->mission_parameter = 0;
    craft->tow_order = 4;
    int strength = 100;
    if (craft->is_command_craft) {
        if (object_is_immobile(craft) || !class_has_system(craft, SYSTEM_TRACTOR)) return;
        if (!in_stock(ITEM_ENGINE_FUEL) && craft->fuel_reserve < 1) return;
        strength = gamer ? system_condition(gamer->ship_system(SYSTEM_TRACTOR)) : 0;
        if (!request_craft_power(craft, CONSUMER_TRACTOR, 5)) return;
    } else {
        if (!class_has_system(craft, SHUTTLE_SYSTEM_TRACTOR)) return;
        // Fleet slots 17 to 32 map to shuttles 0 to 15, so slot 20 is shuttle 3. A slot outside
        // that range leaves the strength at 0 and ends in the damage message.
        const int k = craft->fleet_slot - 17;
        strength = gamer && k >= 0 && k < 16 ? system_condition(&gamer->shuttles[k].systems[SHUTTLE_SYSTEM_TRACTOR]) : 0;
    }
    // A condition of 20 still tows and 19 does not. A missing gamer record also arrives here as 0.
    if (strength < 20) {
        const char* const voices[] = {"BEEP01.WAV", nullptr};
        ship_command_outputs.crew_message(0, message_text("MAINLOOP_TRACTOR_DAMAGED"), voices, 1000, 15, 4);
        return;
    }
    // A craft that towed itself would never be moved again: a towed object moves only with its tower.
    DynamicObject* target = as_dynamic(craft->hud_target);
    if (!target || target == craft) return;
    craft->towed = target;
    // Zeroes the shields because set_throttle treats a raised shield as a reason to release the
    // tow.
    full_stop(craft);
    update_contact_colour(target);
}

void tractor_release(ShipRecord* craft)
{
    if (craft) release_tractor(craft);
}

void cloak_toggle(ShipRecord* craft)
{
    if (!craft || craft->jump_anomaly || !craft->is_command_craft || !class_has_system(craft, SYSTEM_CLOAK)) return;
    // Power is asked for before fuel is tested, so a craft that lacks both reports only the power.
    if (!request_craft_power(craft, CONSUMER_CLOAK, 10)) {
        ship_command_outputs.crew_message(1, message_text("MAINLOOP_NO_CLOAK_POWER"), nullptr, 500, 15, 4);
        return;
    }
    if (!in_stock(ITEM_CLOAK_FUEL) && craft->cloak_reserve <= 0) {
        ship_voice(1, "JXV97CCE", 1000);
        return;
    }
    if (craft->cloak_state == 1 || craft->cloak_state == 2) return;
    if (craft->cloak_state == 0)
        cloak_engage(craft);
    else
        cloak_disengage(craft);
    ship_voice(8, "JXV87CTO");
}

void cloak_off(ShipRecord* craft)
{
    if (craft) drop_cloak(craft);
}

void weapons_arm(ShipRecord* craft)
{
    // Returning when already armed keeps the voice to the moment of change, so callers such as
    // menu_pta_set may call this freely.
    if (!craft || craft->weapons_armed) return;
    craft->weapons_armed = 1;
    if (craft->is_command_craft) ship_voice(8, "JXV87MTO");
}

void weapons_stand_down(ShipRecord* craft)
{
    if (!craft || !craft->weapons_armed) return;
    // The flag is cleared only for craft that are none of these three kinds. Command craft and
    // fighters keep it and go on to the loop below; other craft return with nothing changed.
    if (!craft->is_command_craft && !craft->is_fighter && !craft->is_other_craft) craft->weapons_armed = 0;
    if (!craft->is_command_craft && !craft->is_fighter) return;
    ShipRecord* p = player_object;
    if (!p || !p->is_command_craft || !p->mtd_states) return;
    // Clears entries 1 to 8 of the player's command craft, whichever craft was passed in; entry 0
    // is left as it is.
    for (int i = 1; i < 9; ++i) p->mtd_states[i].Clear();
}
