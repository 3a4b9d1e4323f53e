// Which stance a request really gives, the jump take-off, the gait chosen from the movement direction
// with its caption, stopping a person, and the two animation choices the other areas ask for.
#include "onfoot/stances.h"

#include "audio/sound.h"
#include "core/fatal_error.h"
#include "core/game_random.h"
#include "core/vector3d.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "onfoot/naval.h"
#include "onfoot/person_actions.h"

#include <cstdio>
#include <new>

namespace {

// Turns requests for a stance, a gait or a stop into what the person's FpCharacter can do in its
// present state, and keeps the resulting animation in person_animation, where a negative number
// means none was found. set_stance filters and replaces the requested stance, while the gait
// functions read move_direction and fall back to stance_stop in water or weightless flight. The
// stance numbers must keep their order: stance_stop uses them as an index into its caption words,
// and the jump test relies on STAND to PRONE being neighbours.
enum : int {
    STAND = 0,
    CROUCH = 1,
    PRONE = 2,
    JUMP = 3,
    FLOAT = 4,
    SWIM = 5,
    DEAD = 6,
    FLY = 7,
};

// Used both for the allocation in person_caption and as the limit in write_caption, so a buffer
// passed to the gait functions must hold at least 40 characters.
constexpr int CAPTION_SIZE = 40;

// Take-off velocity of a jump by gait, in the body's own axes (ahead, right, up).
constexpr double jump_impulse[7][3] = {
    {0.0, 0.0, 6.0},  {4.0, 0.0, 6.0}, {0.0, -2.0, 6.0}, {0.0, 2.0, 6.0},
    {-4.0, 0.0, 6.0}, {6.0, 0.0, 6.0}, {-5.0, 0.0, 6.0},
};

int stance_of(const DynamicObject* p)
{
    return fp_stance(p->fp_character);
}

int gait_of(const DynamicObject* p)
{
    return p->fp_character ? p->fp_character->Gait() : -1;
}

void write_caption(char* caption, const char* word)
{
    // A null caption is accepted, so callers can set a gait without wanting its text. Longer words
    // are cut to 39 characters and the terminator.
    if (caption) std::snprintf(caption, CAPTION_SIZE, "%s", word);
}

bool airborne_weightless(const DynamicObject* p)
{
    return !p->on_ground && p->weightless;
}

int set_gait(DynamicObject* p, int gait)
{
    p->person_animation = fp_set_gait(p->fp_character, gait);
    return p->person_animation;
}

bool in_space(const DynamicObject* p)
{
    // A person without a region counts as being in space, so stop_person then clears the vertical
    // speed too.
    return !p->region || p->region->planet_surface == 0;
}

} // namespace

char* person_caption(DynamicObject* person)
{
    if (!person) return nullptr;
    // The buffer is made at the first call, zero-filled and thus an empty text, and stays with the
    // person. Callers borrow the pointer and must not free it.
    if (!person->caption) person->caption = ORVAX_CHECK_ALLOC(new (std::nothrow) char[CAPTION_SIZE]());
    return person->caption;
}

bool weapon_allows_prone(DynamicObject* person)
{
    const int item = person && person->fp_character ? person->fp_character->weapon : -1;
    // Weapons 18 to 22 rule out lying down. The -1 for no character or no weapon lies outside that
    // range and allows it.
    return item < 18 || item > 22;
}

int set_stance(DynamicObject* person, int s)
{
    if (!person || !person->fp_character) return -1;
    FpCharacter* c = person->fp_character;
    if (s == PRONE && !weapon_allows_prone(person)) {
        // A disabled person is not made to crouch instead: weapon -1 is selected and the call ends
        // with the stance unchanged.
        if (person->disabled) return fp_select_weapon(c, -1);
        s = CROUCH;
    }
    const int current = c->Stance();
    if (current == DEAD || (s == SWIM && current == SWIM)) return person->person_animation;
    // A jump needs ground under the person and a stance from STAND to PRONE, so it cannot be
    // repeated in the air or started from swimming.
    if (s == JUMP && !(person->on_ground && current >= STAND && current <= PRONE)) return person->person_animation;
    if (person->on_ground) {
        // On the ground a disabled person ends up prone whatever was asked, a jump included.
        if (person->disabled) s = PRONE;
    } else {
        // This must come before the next test: a weightless person asking for PRONE gets FLY,
        // while one falling under gravity keeps the present stance.
        if (person->weightless) s = FLY;
        if (s == CROUCH || s == PRONE) return person->person_animation;
    }
    // Compared only after the replacements above, so a request that turns into the present stance
    // does not reset throttle or animation.
    if (s == current) return person->person_animation;
    if (person->on_ground) person->throttle = 0.0f;
    if (s == JUMP) {
        // The body's columns are its ahead, right and up axes, as the impulse's components are.
        const int gait = person->move_direction == 6 ? 6 : c->Gait();
        if (gait >= 0 && gait <= 6) {
            const double* k = jump_impulse[gait];
            person->velocity = person->orientation.RotateVector(Vector3d(k[0], k[1], k[2]));
            person->on_ground = 0;
        }
        // A jump from the seabed changes the person to floating and selects weapon -1.
        if (person->nav_mode == NAV_ON_SEABED) {
            person->nav_mode = NAV_FLOATING;
            person_set_animation(person, -1, -1);
        }
        sound_play("PLAYER_JUMP.WAV", nullptr, nullptr, 0.0f, 1.0f, 0.0f);
    }
    int id = fp_set_posture(c, s);
    person->person_animation = id;
    if (id >= 0 && s == JUMP && c->model) c->model->SetSequenceFrame(0);
    // A character without a flying or floating animation takes the standing posture, so it still
    // has something to show.
    if (id < 0 && (s == FLY || s == FLOAT)) {
        id = fp_set_posture(c, STAND);
        person->person_animation = id;
    }
    return person->person_animation;
}

int stance_stop(DynamicObject* person, char* caption)
{
    if (!person || !person->fp_character) return -1;
    // 255 stands for no direction. It fails the d <= 3 test in stance_gait_name, which then shows
    // a standing person.
    person->move_direction = 255;
    write_caption(caption, "");
    set_gait(person, 0);
    if (airborne_weightless(person)) {
        person->person_animation = fp_set_posture(person->fp_character, FLY);
        write_caption(caption, "FLY");
        return person->person_animation;
    }
    static const char* const words[] = {"STAND", "CROUCH", "PRONE", "JUMP", "WADE", "SWIM", nullptr, "FLY"};
    const int s = stance_of(person);
    // FLOAT reads as "WADE". DEAD has no word, so the caption stays cleared as written above.
    if (s >= 0 && s <= 7 && words[s]) write_caption(caption, words[s]);
    return person->person_animation;
}

int stance_run(DynamicObject* person, char* caption)
{
    if (!person || !person->fp_character) return -1;
    const int s = stance_of(person);
    // There is no running in water or weightless flight; the request becomes a stop, which also
    // clears move_direction.
    if (airborne_weightless(person) || s == FLOAT || s == SWIM) return stance_stop(person, caption);
    const int d = person->move_direction;
    write_caption(caption, "RUN ");
    return set_gait(person, d == 2 || d == 6 ? 6 : 5);
}

int stance_gait_name(DynamicObject* person, char* caption)
{
    if (!person || !person->fp_character) return -1;
    const int s = stance_of(person);
    if (airborne_weightless(person) || s == FLOAT || s == SWIM) return stance_stop(person, caption);
    const int d = person->move_direction;
    int gait = gait_of(person);
    switch (s) {
    case STAND:
        if (d <= 3) {
            static const int by_direction[] = {1, 2, 4, 3};
            // Directions and gaits are numbered differently: direction 2 is gait 4, the gait whose
            // jump row goes backward, and direction 3 is gait 3, to the right.
            gait = by_direction[d];
            write_caption(caption, "WALK");
        } else {
            write_caption(caption, "STAND ");
        }
        break;
    case CROUCH:
        gait = d == 1 ? 2 : d == 2 ? 4 : d == 3 ? 3 : 1;
        write_caption(caption, "CROUCH");
        break;
    case PRONE:
        // Crawling knows two gaits, so sideways directions crawl forward.
        gait = d == 2 ? 4 : 1;
        write_caption(caption, "CRAWL");
        break;
    case JUMP: write_caption(caption, "JUMP"); break;
    case FLY: write_caption(caption, "FLY"); break;
    default: break;
    }
    return set_gait(person, gait);
}

float stance_height_factor(const DynamicObject* person)
{
    if (!person) return 1.2f;
    const int g = gait_of(person);
    // A running gait counts as upright before the stance is looked at, so even a crouched runner
    // gets 1.2.
    if (g == 5 || g == 6) return 1.2f;
    switch (stance_of(person)) {
    case CROUCH: return 0.6f;
    case PRONE:
    case SWIM: return 0.3f;
    default: return 1.2f;
    }
}

void stop_person(DynamicObject* person, WorldObject*, int)
{
    if (!person) return;
    const int g = gait_of(person);
    // A person already at rest, with throttle 0 and gait 0, skips this block, so repeated calls do
    // not restart the animation or draw a new pause.
    if (person->fp_character && (person->throttle != 0.0f || g == -1 || (g >= 1 && g <= 6))) {
        int id = stance_stop(person, person->caption);
        if (ModelNode* model = fp_skeleton_model(person->fp_character)) {
            if (id < 0) id = model->FindSequence("None");
            if (id >= 0) {
                model->PlaySequence(id, 1);
                model->SetSequenceFrame(0);
            }
        }
        // The pause is 1000 to 1999 ms, which keeps several stopped persons from moving in step.
        person->gait_pause_ms = 1000 + game_rand() % 1000;
    }
    person->walk_speed = 0.0f;
    person->throttle = 0.0f;
    person->velocity.x = 0.0;
    person->velocity.y = 0.0;
    // Above a planet a person in the air keeps the vertical speed, so a stop does not interrupt a
    // fall.
    if (in_space(person) || person->on_ground) person->velocity.z = 0.0;
}

bool object_is_floating_or_sinking(const DynamicObject* object)
{
    return object && (object->nav_mode == NAV_FLOATING || object->nav_mode == NAV_SUNK);
}

bool object_is_beached(const DynamicObject* object)
{
    return object && object->nav_mode == NAV_BEACHED;
}

bool object_is_naval(const DynamicObject* object)
{
    const ObjectDefinition* d = object ? object->definition : nullptr;
    if (!d) return false;
    return d->kind == 17 || d->kind == 32 || d->kind == 33 || (d->kind == 24 && (d->flags & 0x8) == 0);
}

void person_set_animation(DynamicObject* person, int type, int)
{
    if (!person || !person->fp_character) return;
    FpCharacter* c = person->fp_character;
    if (type == -1) {
        fp_select_weapon(c, -1);
        person->person_animation = fp_pick_animation(c);
        return;
    }
    if (type >= FP_FIRST_GRENADE && type <= FP_LAST_GRENADE) {
        // While a fuse is running the choice is ignored, so grenade_item keeps naming the grenade
        // that is primed.
        if (fp_has_item(c, type) && person->grenade_fuse_ms == 0) {
            person->grenade_item = type;
            fp_select_weapon(c, type);
        }
        return;
    }
    fp_select_weapon(c, type);
}

void restart_person_animation(DynamicObject* person)
{
    if (!person) return;
    ModelNode* model = person->fp_character ? fp_skeleton_model(person->fp_character) : person->model;
    if (model) model->SetSequenceFrame(0);
}

int choose_person_animation(DynamicObject* person, int)
{
    if (!person || !person->fp_character) return -1;
    FpCharacter* c = person->fp_character;
    int id = fp_set_gait(c, 0);
    if (id < 0) id = fp_pick_animation(c);
    ModelNode* model = fp_skeleton_model(c);
    for (const char* name : {"StandIdle", "None"}) {
        // Each name is tried only while no animation has been found, so "StandIdle" is preferred
        // to "None". With neither, or without a model, the result stays negative.
        if (id >= 0 || !model) break;
        id = model->FindSequence(name);
        if (id >= 0) {
            model->PlaySequence(id, 1);
            // The sequence is started directly on the model, so the character's own record must be
            // updated by hand to agree with it.
            c->animation = id;
        }
    }
    person->person_animation = id;
    return id;
}
