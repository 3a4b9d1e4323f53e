// The key commands that start longer processes: the hyperspace jump, the tow request and the cheat
// mode's kill key.
#include "commands/key_commands.h"

#include "commands/ship_commands.h"
#include "core/frame_state.h"
#include "core/game_random.h"
#include "core/integer_math.h"
#include "core/start_switches.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/anomalies.h"
#include "data/language_texts.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "flight/craft_movement.h"
#include "flight/orders.h"
#include "flight/resupply.h"
#include "hud/view_state.h"
#include "models/model_node.h"
#include "world/fleet_records.h"
#include "world/group.h"

#include <algorithm>
#include <string>

namespace {

void computer_says(const char* key, int ms, int kind, const char* voice = nullptr)
{
    const char* voices[] = {voice, nullptr};
    ship_command_outputs.crew_message(0, message_text(key), voice ? voices : nullptr, ms, 15, kind);
}

void officer_says(int speaker, const char* key, int ms)
{
    ship_voice(speaker, key, ms, 0);
}

} // namespace

void hyperspace_key()
{
    // Each failed condition below falls through to the refusal at the end, except the jump block
    // and weak engines, which return with a message of their own. That last refusal is spoken for
    // a command craft only, so another craft without a target, under tow or with a jump already
    // open gets no answer.
    ShipRecord* p = player_object;
    if (!p) return;
    if (p->is_other_craft) {
        computer_says("MAINLOOP_CANNOT_JUMP", 500, 0, "BEEP01.WAV");
        return;
    }
    if (!is_under_tow(p) && !p->anomaly_link) {
        // The craft is aimed at the player's target even when there is none.
        object_set_target(p, p->hud_target);
        if (p->target) {
            int engines = engines_percent(p);
            if (p->jump_block != 0 || engines < 75) {
                officer_says(2, "JXV81FFO", 500);
                return;
            }
            if (anomaly_jump_possible(p)) {
                // Lower engine output opens a larger anomaly.
                engines = std::max(engines, 75);
                // The size grows as engine output falls: a jump_time of 300 gives 300 at 100
                // percent and 400 at 75 percent. Without a definition the size is 0.
                const int size = muldiv_saturating(p->definition ? p->definition->jump_time : 0, 100, engines);
                // While this link is set, a further press of the key fails the test above and
                // cannot create a second anomaly.
                p->anomaly_link = anomaly_create(p->region, size);
                p->jump_block = 0;
                if (p->designations) p->designations[0].Clear();
                if (p->is_fighter) pilot_voice_message(p->fleet_slot, message_text("PILOT_JUMPING"));
                if (p->is_command_craft) {
                    officer_says(2, "JXV81HFO", 1500);
                    officer_says(4, "JXV82ENO", 250);
                    officer_says(2, "JXV81GFO", 500);
                    officer_says(2, "JXV81DFO", 750);
                }
                return;
            }
        }
    }
    if (p->is_command_craft) officer_says(2, "JXV81IFO", 250);
}

void request_tow()
{
    ShipRecord* p = player_object;
    if (!p || !p->is_command_craft || !gamer) return;
    // State 0 takes a new request and moves to 1 (dispatched) or 2 (refused) by an even draw.
    // States 1 and 2 are only reported here and stay as they are.
    switch (gamer->tow_state) {
    case 1: computer_says("MAINLOOP_TOW_IN_TRANSIT", 1000, 4); break;
    case 2:
        // A refused request is only repeated: the notices come again until the arrival minute passes.
        computer_says("MAINLOOP_TOW_BUSY1", 1000, 4);
        computer_says("MAINLOOP_TOW_BUSY2", 2000, 4);
        computer_says("MAINLOOP_TOW_BUSY3", 2000, 4);
        break;
    case 0:
        computer_says("MAINLOOP_TOW_REQUEST", 1000, 4);
        // The wait grows by 15 minutes with each new request, because tow_wait is raised first and
        // not reset here. With the clock at minute 100 and tow_wait at 0 the due minute is 115;
        // with tow_wait at 1 it is 130. A refusal gets a due minute too.
        ++gamer->tow_wait;
        gamer->tow_due = gamer->tow_wait * 15 + game_clock_minutes;
        if (game_rand() & 1) {
            computer_says("MAINLOOP_TOW_NONE1", 2000, 4);
            computer_says("MAINLOOP_TOW_NONE2", 1000, 4);
            gamer->tow_state = 2;
        } else {
            computer_says("MAINLOOP_TOW_DISPATCH", 1000, 4);
            gamer->tow_state = 1;
        }
        break;
    default: break;
    }
}

void self_destruct_target()
{
    ShipRecord* p = player_object;
    if (!cheat_mode || !p) return;
    // The object under the camera goes before the target of the HUD.
    WorldObject* o = camera_target ? camera_target : p->hud_target;
    if (!o) return;
    if (o->life_state == LIFE_ACTIVE) {
        kill_object(o, p, 1, "ALT-X");
        return;
    }
    // An object that is not active can be brought back, but only a dead one whose wreck time is
    // still running and whose definition allows wrecks. Anything else is left untouched.
    DynamicObject* d = as_dynamic(o);
    if (!d || d->life_state != LIFE_DEAD || d->wreck_ms == 0 || !d->definition || d->definition->wreck_minutes == 0)
        return;
    // Revival undoes the wreck state first, then clears the effects on the model if there is one,
    // and repairs the object last.
    d->life_state = LIFE_ACTIVE;
    d->wreck_ms = 0;
    d->removal_value = -1;
    if (ModelNode* model = model_instance_get(d)) model->ResetEffects();
    repair_object_full(d);
}
