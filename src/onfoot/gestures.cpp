// Gestures of persons on foot: salute, wave, the stay-there and follow-me signals, and the holds in which
// a person treats itself or restocks. Each runs in three steps (weapon away, stance, then the gesture or
// the hold); the per-object update times the steps.
#include "commands/object_queries.h"
#include "core/game_random.h"
#include "data/connect.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/orders.h"
#include "flight/orders.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "onfoot/person_actions.h"
#include "onfoot/stances.h"
#include "world/fleet_records.h"
#include "world/region_lists.h"

namespace {

// The animation of the last step of salute, wave, stay there and follow me.
const char* gesture_animation(int step)
{
    switch (step) {
    case 3: return "SaluteAT";
    case 6: return "WaveAT";
    case 9: return "StayThere";
    case 12: return "FollowMe";
    default: return nullptr;
    }
}

int posture_of(const DynamicObject* p)
{
    return p->fp_character ? p->fp_character->posture : 0;
}

int gait_of(const DynamicObject* p)
{
    return p->fp_character ? p->fp_character->gait : 0;
}

// The person the commander addresses, when that is a person.
std::uint32_t addressed_person()
{
    WorldObject* looked_at = fleet_records[FLEET_ON_FOOT].looked_at;
    return looked_at && object_is_person(looked_at) ? looked_at->serial : 0;
}

// The addressed person, found again in the gesturing person's region; null when it is gone.
DynamicObject* find_addressed(const DynamicObject* p)
{
    if (p->gesture_addressed == 0 || !p->region) return nullptr;
    for (WorldObject* o = p->region->objects; o; o = o->next)
        if (o->serial == p->gesture_addressed && o != p && object_is_person(o)) return as_dynamic(o);
    return nullptr;
}

// Salute and wave spread to the persons that follow this one.
void followers_join(DynamicObject* p, int first_step)
{
    if (!p->region) return;
    for (WorldObject* o = p->region->objects; o; o = o->next) {
        DynamicObject* d = as_dynamic(o);
        if (!d || d == p || d == static_cast<DynamicObject*>(player_object) || d->leader != p) continue;
        if (d->life_state != LIFE_ACTIVE || d->disabled) continue;
        person_gesture(d, first_step, 0);
    }
}

bool play_gesture(DynamicObject* p, int step)
{
    FpCharacter* c = p->fp_character;
    ModelNode* body = c && c->model ? c->model : p->model;
    const int id = body ? body->FindSequence(gesture_animation(step)) : -1;
    if (id < 0) return false;
    body->PlaySequence(id, 0);
    body->SetSequenceFrame(0);
    if (c) c->animation = id;
    p->person_animation = id;
    p->gesture_ms = 1200;
    if (step == 3 || step == 6) {
        followers_join(p, step - 2);
    } else if (DynamicObject* other = find_addressed(p)) {
        person_gesture(other, 1, 0);
        if (step == 9)
            order_halt(other);
        else
            order_escort(other, p);
        p->gesture_addressed = 0;
    }
    return true;
}

} // namespace

bool person_gesture(DynamicObject* p, int step, int save)
{
    if (!p || step < 1 || step > 18) return false;
    if (object_is_afloat(p) || object_is_floating_or_sinking(p)) return false;
    const int in_hand = fp_current_weapon(p->fp_character);
    if (save) {
        if (in_hand != -1 || posture_of(p) != 0 || gait_of(p) != 0) return false;
        p->gesture_addressed = addressed_person();
        p->saved_stance = posture_of(p);
        p->saved_gait = gait_of(p);
        p->saved_weapon = in_hand;
    } else if (step % 3 == 1 || step != p->gesture_step + 1) {
        // Without save, a gesture that starts here, or a step that does not carry on the running one,
        // addresses nobody.
        p->gesture_addressed = 0;
    }
    switch (step % 3) {
    case 1:
        p->saved_weapon = in_hand;
        if (in_hand == -1) {
            p->gesture_ms = 750 + game_rand() % 500;
        } else {
            person_set_animation(p, -1, -1);
            p->gesture_ms = 1000;
        }
        break;
    case 2: {
        p->saved_stance = posture_of(p);
        p->saved_gait = gait_of(p);
        const int wanted = step == 14 ? 1 : 0;
        if (posture_of(p) == wanted && gait_of(p) == 0) {
            p->gesture_ms = 100;
        } else {
            fp_set_gait(p->fp_character, 0);
            p->person_animation = fp_set_posture(p->fp_character, wanted);
            p->gesture_ms = 1000;
        }
        break;
    }
    default:
        if (step == 15 || step == 18) {
            p->gesture_ms = 10000;
        } else if (!play_gesture(p, step)) {
            return false;
        }
        break;
    }
    p->gesture_step = step;
    return true;
}
