// Weapon handling of the gear record: the draw, holster, recoil and reload moves, the per-frame clocks,
// firing, and the items hung on the body model's attachment nodes.
#include "onfoot/fp_character.h"

#include "core/game_random.h"
#include "data/definition_reader.h"
#include "data/weapon_defs.h"
#include "models/model_node.h"

namespace {

bool is_grenade(int item)
{
    return item >= FP_FIRST_GRENADE && item <= FP_LAST_GRENADE;
}

// Gives r1 of the item's current fire mode, which the callers use as the delay between shots. A
// mode outside 0..3, such as the -1 of switched-off headgear, gives 0 and does not index the
// table.
float refire_of(const FpCharacter* c, int item)
{
    if (item < 0 || item >= FP_ITEM_COUNT) return 0.0f;
    const int k = c->fire_mode[item];
    return k >= 0 && k < 4 ? fp_entry(item).modes[k].r1 : 0.0f;
}

float reload_of(const FpCharacter* c, int item)
{
    if (item < 0 || item >= FP_ITEM_COUNT) return 0.0f;
    const int k = c->fire_mode[item];
    return k >= 0 && k < 4 ? fp_entry(item).modes[k].r2 : 0.0f;
}

// The null test matters because gear_models may hold null entries: without it a null node would
// match an empty slot and count as gear.
bool is_gear(const FpCharacter* c, const ModelNode* node)
{
    for (const auto& pair : c->gear_models)
        if (node && (pair[0] == node || pair[1] == node)) return true;
    return false;
}

ModelNode* body_model(const FpCharacter* c, int item)
{
    return item >= 0 && item < FP_ITEM_COUNT ? c->gear_models[item][1] : nullptr;
}

bool node_empty(const ModelNode* node)
{
    return node->ChildCount() == 0;
}

// Hangs the item's body model on the node (the record keeps owning it).
void hang(FpCharacter* c, ModelNode* node, int item)
{
    ModelNode* m = body_model(c, item);
    if (!m || m->parent == node) return;
    // An item has a single body model, so it must leave its old node first. That is how a weapon
    // moves between holster, back and hand.
    if (m->parent) m->parent->RemoveChild(m);
    node->AddBorrowedChild(m);
}

// The parent test leaves a model alone when it hangs on some other node.
void take_off(ModelNode* node, ModelNode* m)
{
    if (m && m->parent == node) node->RemoveChild(m);
}

// Takes the record's gear off the node; what others hung there stays.
void empty(const FpCharacter* c, ModelNode* node)
{
    // Runs from the last child down, so a removal does not shift the children still to be visited.
    for (int i = node->ChildCount() - 1; i >= 0; --i)
        if (is_gear(c, node->GetChild(i))) node->RemoveChild(node->GetChild(i));
}

// The ends of the jump, throw and death sequences; true when the death sequence has ended.
bool sequence_ends(FpCharacter* c)
{
    ModelNode* m = c->model;
    if (!m || c->animation < 0) return false;
    // Frames count from 0: a sequence of 30 frames has last = 29. A jump or death ends at frame
    // 29, a throw already at 28. The body must still be playing the sequence stored in animation,
    // otherwise nothing ends.
    const int last = m->GetSequenceLength(c->animation) - 1;
    const int frame = m->GetFrame(1);
    if (c->posture == 3 && m->sequence == c->animation && frame >= last) {
        c->previous_posture = c->posture;
        c->posture = 0;
        c->animation = -1;
        fp_pick_animation(c);
    } else if (c->throwing && m->sequence == c->animation && frame >= last - 1) {
        c->throwing = 0;
        c->animation = -1;
        fp_pick_animation(c);
    } else if (c->death_playing && m->sequence == c->animation && frame >= last) {
        c->death_playing = 0;
        c->death_done = 1;
        return true;
    }
    return false;
}

// Runs the headgear's charge, kept as its loose rounds, in whole-second ticks. While on, a tick
// costs the mode's i1, and a charge below 1 switches it off; while off (mode -1), a tick gives
// back 2 up to 120. The part of a second left over is carried on: 0.8 plus a dt of 0.4 makes one
// tick and keeps 0.2.
void headgear_step(FpCharacter* c, float dt)
{
    int& charge = c->spare_rounds[FP_HEADGEAR][0];
    int& mode = c->fire_mode[FP_HEADGEAR];
    if (mode != -1) {
        c->device_accumulator += dt;
        while (c->device_accumulator >= 1.0f && mode != -1) {
            c->device_accumulator -= 1.0f;
            charge -= mode >= 0 && mode < 4 ? fp_entry(FP_HEADGEAR).modes[mode].i1 : 0;
            if (charge < 1) {
                mode = -1;
                c->device_accumulator = 0.0f;
            }
        }
    } else if (charge < 120) {
        c->device_accumulator += dt;
        while (c->device_accumulator >= 1.0f && charge < 120) {
            c->device_accumulator -= 1.0f;
            // The last tick is clamped: a charge of 119 becomes 120, not 121.
            charge = charge + 2 > 120 ? 120 : charge + 2;
        }
    }
}

// Step 2 of the handling: the move of the current state has ended.
void move_done(FpCharacter* c)
{
    switch (c->handling_state) {
    case 1:
        c->view_model->SetAngles(Vector(0.0f, 0.0f, 0.0f));
        c->view_model->SetTranslation(Vector(0.0f, 0.0f, 0.0f));
        // The hand is emptied before the pending item is selected, so that item is drawn from an
        // empty hand and not compared with the old weapon.
        c->weapon = -1;
        fp_pick_animation(c);
        fp_select_weapon(c, c->pending_weapon);
        break;
    case 2:
        c->weapon_drawn = 1;
        c->handling_state = 0;
        fp_pick_animation(c);
        break;
    case 4:
        // The recoil lasts one step: the state is ready again while the weapon still glides back
        // over 0.2 seconds. The firing flag and its timer are what hold back the next shot.
        c->handling_state = 0;
        c->weapon_motion.Retarget(c->ready_position, 0.2f);
        break;
    case 0: {
        const float u = static_cast<float>(game_rand()) / 32767.0f;
        const float v = static_cast<float>(game_rand()) / 32767.0f;
        const float w = static_cast<float>(game_rand()) / 32767.0f;
        const float s = static_cast<float>(game_rand()) / 32767.0f;
        // With random values from 0 to 32767 the sway stays within 0.02 of the ready position in x
        // and 0.01 in y and z, and lasts 3 to 8 seconds. For example, u = 0.75 gives x = 0.01 and
        // s = 0.5 gives 5.5 seconds.
        const Vector sway(u * 0.04f - 0.02f, v * 0.02f - 0.01f, w * 0.02f - 0.01f);
        c->weapon_motion.Retarget(c->ready_position.Plus(sway), s * 5.0f + 3.0f);
        break;
    }
    case 5:
        c->handling_state = 6;
        // Half of the reload time passes here and half in state 7, with the sound between them: an
        // r2 of 3 gives 1.5 seconds before it and 1.5 after.
        c->weapon_motion.Retarget(c->ready_position, reload_of(c, c->weapon) * 0.5f);
        break;
    case 6:
        c->handling_state = 7;
        if (c->gear_sounds) fp_weapon_sound(c, c->weapon, 1);
        c->weapon_motion.Retarget(c->ready_position, reload_of(c, c->weapon) * 0.5f);
        break;
    case 7:
        c->handling_state = 2;
        c->weapon_motion.Retarget(c->ready_position, 0.2f);
        // The magazines leave the stock only now, so a reload broken off earlier has not moved
        // them through this call.
        fp_repack_ammo(c, 0, 0);
        break;
    default: break;
    }
}

} // namespace

// A duration of 0 puts the value on the target at once and marks the move done, which also avoids
// dividing by zero. Otherwise x, y and z keep their old value until the first Step.
void Vec3Lerp::Start(const Vector& from, const Vector& to, float duration)
{
    if (duration != 0.0f) {
        start = from;
        end = to;
        rate = 1.0f / duration;
        t = 0.0f;
        done = 0;
    } else {
        x = to.x, y = to.y, z = to.z;
        done = 1;
    }
}

void Vec3Lerp::Retarget(const Vector& to, float duration)
{
    // Starting from the present value lets a new move replace an unfinished one without a jump.
    Start(Value(), to, duration);
}

void Vec3Lerp::Step(float dt)
{
    if (done) return;
    // t is the fraction of the move covered: a duration of 0.2 gives a rate of 5, so a dt of 0.05
    // adds about 0.25. A step past 1 lands exactly on the end and sets done.
    t += dt * rate;
    if (t <= 1.0f) {
        x = start.x + (end.x - start.x) * t;
        y = start.y + (end.y - start.y) * t;
        z = start.z + (end.z - start.z) * t;
    } else {
        x = end.x, y = end.y, z = end.z;
        done = 1;
    }
}

void fp_view_placement(FpCharacter* c)
{
    if (!c) return;
    // Low on the right of the eye, the side of the hand that holds it and the rounds leave from.
    const bool long_weapon = c->weapon >= 5 && c->weapon <= 23;
    c->view_matrix.SetIdentity();
    c->view_matrix.SetTranslation(long_weapon ? Vector(0.1f, -0.14f, 0.25f) : Vector(0.12f, -0.1f, 0.3f));
}

void fp_place_weapon(FpCharacter* c, float dt)
{
    if (!c || c->death_done) return;
    if (is_grenade(c->weapon) && c->firing) {
        c->throw_timer -= dt;
        if (c->throw_timer <= 0.0f) {
            // Adding the interval keeps the overshoot: a timer at -0.02 becomes 0.48.
            c->throw_timer += 0.5f;
            fp_weapon_sound(c, c->weapon, 0);
        }
    }
    if (c->action_timer > 0.0f) {
        c->action_timer -= dt;
        // busy blocks fp_fire. It stays set in the frame that takes the timer below zero and
        // clears in the next one.
        c->busy = 1;
    } else {
        c->busy = 0;
    }
    // When the death sequence ends here, the rest of the step is skipped, and death_done stops
    // later calls at the top.
    if (sequence_ends(c)) return;
    if (c->model) c->model->UpdateMatrices(dt);
    if (!c->armed) return;
    headgear_step(c, dt);
    // The carried gear hangs on the body with nothing in hand as well: the chase view shows the pack
    // and the back weapon of an unarmed person.
    if (c->weapon < 0 || c->weapon >= FP_ITEM_COUNT) {
        fp_attach_gear(c);
        return;
    }
    c->view_model = c->gear_models[c->weapon][0];
    if (!c->view_model) {
        fp_attach_gear(c);
        return;
    }
    if (c->first_person) c->view_model->SetOffsetTM(c->view_matrix);
    // Comes before Step so that a move started here already advances by this frame's dt. It can
    // also change the weapon in hand.
    if (c->weapon_motion.Done()) move_done(c);
    c->weapon_motion.Step(dt);
    if (c->first_person && c->view_model) {
        // The motion is turned by the view's rotation only: the offset already holds the view's place.
        Matrix turn = c->view_matrix;
        turn.SetTranslation(Vector(0.0f, 0.0f, 0.0f));
        Matrix pivot;
        pivot.SetTranslation(turn.TransformVector(c->weapon_motion.Value()));
        c->view_model->SetPivotTM(pivot);
        c->view_model->UpdateMatrices(dt);
    }
    // firing clears in the frame after the timer has run out: a delay of 0.1 with a dt of 0.04
    // goes 0.06, 0.02, -0.02, and the fourth frame lets the weapon fire again.
    if (c->firing) {
        if (c->refire_timer > 0.0f) {
            c->refire_timer -= dt;
        } else {
            c->refire_timer = refire_of(c, c->weapon);
            c->firing = 0;
        }
    }
    fp_attach_gear(c);
}

int fp_fire(FpCharacter* c, int mode, int* shot_int, float* shot_float)
{
    // The outputs get their defaults before any test, so a refused shot leaves 0 and 1 in them.
    if (shot_int) *shot_int = 0;
    if (shot_float) *shot_float = 1.0f;
    if (!c) return 0;
    const int w = c->weapon;
    if (w < 0 || w >= FP_ITEM_COUNT || !c->armed || (c->handling_state != 0 && !is_grenade(w)) || c->firing ||
        !c->weapon_drawn || c->busy)
        return 0;
    const int k = mode == -1 ? c->fire_mode[w] : mode;
    if (k < 0 || k > 3) return 0;
    const FpWeaponMode& m = fp_entry(w).modes[k];
    // Duration 0 puts the weapon at the recoil position at once, and the next fp_place_weapon
    // starts its way back. This and the refire delay come before the round check, so pulling the
    // trigger on an empty weapon goes through them too.
    c->weapon_motion.Retarget(c->recoil_position, 0.0f);
    c->handling_state = 4;
    fp_set_trigger(c, 1);
    c->throw_timer = 0.5f;
    c->refire_timer = refire_of(c, w);
    if (m.ammo_item < 0) c->spare_rounds[w][k] = FP_NO_AMMO;
    // Grenades are thrown straight from the loose rounds; other items use up what is loaded. The
    // wrist weapon neither needs nor spends rounds.
    int& counter = is_grenade(w) ? c->spare_rounds[w][k] : c->loaded_rounds[w][k];
    if (w != FP_WRIST_WEAPON && counter < 1) {
        if (c->gear_sounds) fp_weapon_sound(c, w, 5);
        return 0;
    }
    fp_weapon_sound(c, w, 0);
    if (w != FP_WRIST_WEAPON) counter -= 1;
    if (shot_int) *shot_int = m.i2;
    if (shot_float) *shot_float = m.r3;
    return m.ammo_item;
}

// Other weapons fire while pressed, but a grenade leaves on release: pressing does nothing here,
// and releasing starts the throw, whose flag sequence_ends clears near the end of the animation.
void fp_set_trigger(FpCharacter* c, int pressed)
{
    if (!c) return;
    if (!is_grenade(c->weapon)) {
        c->firing = pressed ? 1 : 0;
        return;
    }
    if (pressed) return;
    if (c->gear_sounds) fp_weapon_sound(c, c->weapon, 4);
    c->refire_timer = refire_of(c, c->weapon);
    c->weapon_motion.Retarget(c->ready_position, c->refire_timer);
    c->throwing = 1;
    fp_pick_animation(c);
    // After the last grenade the hand is emptied. One still loaded in a launcher counts as had, so
    // the item then stays selected.
    if (!fp_has_item(c, c->weapon)) fp_select_weapon(c, -1);
    c->firing = 0;
}

// Brings the hung models in line with the record and can be called every frame. A node the body
// lacks is skipped, and most places are filled only when empty, so nothing is hung twice or over
// what others put there.
void fp_attach_gear(FpCharacter* c)
{
    if (!c || !c->model) return;
    ModelNode* root = c->model;
    if (ModelNode* node = root->FindNodeByMeshName("~Headgear")) {
        if (c->fire_mode[FP_HEADGEAR] != -1) {
            if (node_empty(node)) hang(c, node, FP_HEADGEAR);
        } else {
            take_off(node, body_model(c, FP_HEADGEAR));
        }
    }
    if (ModelNode* node = root->FindNodeByMeshName("~wristlaser")) {
        if (fp_has_item(c, FP_WRIST_WEAPON)) {
            if (node_empty(node)) hang(c, node, FP_WRIST_WEAPON);
        } else {
            empty(c, node);
        }
    }
    if (ModelNode* node = root->FindNodeByMeshName("~rholsterhip")) {
        if (c->weapon >= 1 && c->weapon <= 4) {
            empty(c, node);
            // The same model carries the small tilt given in the holster, so it is set straight
            // for the hand.
            if (ModelNode* m = body_model(c, c->weapon)) m->SetAngles(Vector(0.0f, 0.0f, 0.0f));
        } else {
            for (int a = 1; a <= 4; ++a) {
                if (!fp_has_item(c, a)) continue;
                if (node_empty(node)) {
                    hang(c, node, a);
                    if (ModelNode* m = body_model(c, a)) m->SetAngles(Vector(0.01f, 0.0f, 0.0f));
                }
                // Stops at the lowest-numbered sidearm owned, whether or not the holster had room
                // for it.
                break;
            }
        }
    }
    if (ModelNode* node = root->FindNodeByMeshName("~weaponback")) {
        int g = -1;
        // Takes the highest-numbered long weapon that is not in hand. Owning 7 and 12 and drawing
        // 12 from the back gives 7, but 12 still fills the node until the hand block below moves
        // it, so 7 is hung in the next call.
        for (int a = 23; a >= 5 && g < 0; --a)
            if (a != c->weapon && fp_has_item(c, a)) g = a;
        if (c->weapon >= 5 && c->weapon <= 23 && (g == -1 || g == c->back_weapon)) {
            empty(c, node);
            c->back_weapon = -1;
        }
        if (g != -1) {
            c->back_weapon = g;
            if (node_empty(node)) {
                hang(c, node, g);
                const ModelNode* view = c->gear_models[g][0];
                // The angles start from the first-person model and are tilted by the pack worn.
                // They are set only on hanging, so a pack gained later shows its effect when the
                // weapon is next hung.
                Vector angles = view ? view->offset_angles : Vector(0.0f, 0.0f, 0.0f);
                const bool jetpack = fp_has_item(c, FP_JETPACK);
                const bool backpack = fp_has_item(c, FP_BACKPACK);
                if (jetpack) {
                    const ModelNode* j = c->gear_models[FP_JETPACK][0];
                    const std::string name = j ? j->name : std::string();
                    if (text_equals_nocase(name, "jetpack") || text_equals_nocase(name, "jetpack2"))
                        angles.x -= 0.05f;
                    else if (text_equals_nocase(name, "jetpack3"))
                        angles.x -= 0.15f;
                    else
                        angles.x -= 0.01f;
                } else if (backpack) {
                    angles.x -= 0.05f;
                } else {
                    angles.y = 0.0f;
                }
                angles.z = 0.0f;
                if (ModelNode* m = body_model(c, g)) {
                    m->SetAngles(angles);
                    m->SetTranslation(Vector(60.0f, 0.0f, 0.0f));
                }
            }
        }
    }
    if (ModelNode* node = root->FindNodeByMeshName("~itemback")) {
        if (fp_has_item(c, FP_JETPACK)) {
            if (node_empty(node)) hang(c, node, FP_JETPACK);
        } else {
            // The jetpack comes off before the backpack is tried, so the freed node can take the
            // backpack in the same call.
            take_off(node, body_model(c, FP_JETPACK));
            if (fp_has_item(c, FP_BACKPACK)) {
                if (node_empty(node)) hang(c, node, FP_BACKPACK);
            } else {
                take_off(node, body_model(c, FP_BACKPACK));
            }
        }
    }
    if (ModelNode* node = root->FindNodeByMeshName("~rweapon")) {
        const int w = c->weapon;
        // These items show nothing in the hand, nor does a grenade once none is left.
        if (w < 0 || w >= FP_ITEM_COUNT || w == 0 || w == 31 || w == 32 || w == 33 ||
            (is_grenade(w) && !fp_has_item(c, w))) {
            empty(c, node);
        } else {
            ModelNode* m = body_model(c, w);
            // Clears other gear from the hand but spares the current model, which then need not be
            // hung again. Things hung by others stay beside it.
            for (int i = node->ChildCount() - 1; i >= 0; --i)
                if (node->GetChild(i) != m && is_gear(c, node->GetChild(i))) node->RemoveChild(node->GetChild(i));
            if (m) hang(c, node, w);
        }
    }
}

// Searches the whole tree below the node, except below a gear model: that is removed with its own
// children still on it.
void fp_detach_gear_models(FpCharacter* c, ModelNode* node)
{
    if (!c || !node) return;
    for (int i = node->ChildCount() - 1; i >= 0; --i) {
        ModelNode* child = node->GetChild(i);
        if (!child) continue;
        if (is_gear(c, child)) {
            node->RemoveChild(child);
        } else {
            fp_detach_gear_models(c, child);
        }
    }
}
