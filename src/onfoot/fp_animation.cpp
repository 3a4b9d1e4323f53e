// The body animation of a person on foot, chosen by name from its posture, gait and the item in hand,
// the gear sounds of the item in hand and the choice of the death sequence.
#include "onfoot/fp_character.h"

#include "audio/sound.h"
#include "core/game_random.h"
#include "data/weapon_defs.h"
#include "dynamics/dynamic_object.h"
#include "models/model_node.h"
#include "world/fleet_records.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Turns posture, gait and the item in hand into a sequence name and plays that sequence on the
// body. The posture and gait setters store the new value and call fp_pick_animation, which looks
// the name up through look_up, starts it if it differs from the running one, and attaches the gear
// again. Posture 6 is death: once it is set, both setters ignore further changes.
// fp_death_animation must therefore store the name of the death sequence before it sets that
// posture. The gear sounds are built from the same weapon table but do not depend on the
// animation.
const char* const posture_words[] = {"Stand", "Crouch", "Prone", "Jump", "Float", "Swim", "", "Fly"};
const char* const gait_words[] = {"", "Walk", "WalkLeft", "WalkRight", "WalkBack", "Run", "RunBack", ""};

// A text that starts with '0' counts as no suffix, just like an empty one.
bool has_suffix(const std::string& s)
{
    return !s.empty() && s[0] != '0';
}

int find(const FpCharacter* c, const std::string& name)
{
    return c->model && !name.empty() ? c->model->FindSequence(name.c_str()) : -1;
}

// Step 2 of the choice for one posture and gait: the sequence found, or -1.
int look_up(FpCharacter* c, int p, int g)
{
    // A throw ignores gait and weapon, and postures other than crouch and prone use the standing
    // throw.
    if (c->throwing) {
        const char* word = p == 1 ? "Crouch" : p == 2 ? "Prone" : "Stand";
        return find(c, std::string(word) + "GrenadeThrow");
    }
    if (p == 6) {
        // Once the death sequence runs, the lookup reports nothing found, so a later choice cannot
        // restart it.
        if (c->death_playing) return -1;
        int found = find(c, c->death_animation);
        // A body without the chosen sequence dies by the first one it has.
        for (const char* other : {"Die1", "Die2", "Die3", "Die4"}) {
            if (found >= 0) break;
            found = find(c, other);
            if (found >= 0) std::snprintf(c->death_animation, sizeof c->death_animation, "%s", other);
        }
        if (found >= 0) c->death_playing = 1;
        return found;
    }
    const bool moving_posture = p == 3 || p == 4 || p == 5;
    const char* posture_word = p >= 0 && p < 8 ? posture_words[p] : "Stand";
    std::string name;
    // Running drops the posture word: gait 5 gives "Run" whether the person stands or crouches. In
    // postures 3 to 5 the name stays empty for these gaits, nothing is found and the current
    // sequence goes on.
    if (g != 5 && g != 6) name = posture_word;
    if (!moving_posture) {
        if (g == 0) {
            const int w = c->weapon;
            const bool idle = w == -1 || (w >= FP_FIRST_GRENADE && w <= FP_LAST_GRENADE) || (w >= 31 && w <= 33);
            name += idle ? "Idle" : "Ready";
        } else if (g >= 1 && g <= 4) {
            // A standing walk is plain "Walk", while a crouched one keeps its posture as
            // "CrouchWalk".
            if (name == "Stand")
                name = gait_words[g];
            else
                name += gait_words[g];
        } else if (g == 5 || g == 6) {
            name = gait_words[g];
        }
    }
    if (c->weapon >= 0 && c->weapon < FP_ITEM_COUNT && !moving_posture && !name.empty()) {
        const FpWeaponEntry& e = fp_entry(c->weapon);
        if (has_suffix(e.text_b)) {
            // The text_b variant is a preference: if the body lacks it, the search goes on with
            // text_a. After text_a is added there is no further fallback to the bare name.
            const int preferred = find(c, name + e.text_b);
            if (preferred >= 0) return preferred;
        }
        if (has_suffix(e.text_a)) name += e.text_a;
    }
    return find(c, name);
}

} // namespace

// Returns the sequence found, or -1 while the old one keeps playing. Negative postures and gaits,
// as fp_equip leaves them, are read as 0.
int fp_pick_animation(FpCharacter* c)
{
    if (!c) return -1;
    if (c->death_done) return c->animation;
    const int p = c->posture < 0 ? 0 : c->posture;
    int g = c->gait < 0 ? 0 : c->gait;
    int found = look_up(c, p, g);
    // A body without a backward sequence uses the forward one: RunBack falls back to Run, and
    // WalkBack to Walk.
    if (found < 0 && (g == 6 || g == 4)) {
        g = g == 6 ? 5 : 1;
        found = look_up(c, p, g);
    }
    // Restarting only on a change lets a looping walk continue when the same choice is made again.
    if (found >= 0 && found != c->animation) {
        c->animation = found;
        if (c->model) {
            const bool once = p == 3 || c->throwing || c->death_playing;
            c->model->PlaySequence(found, once ? 0 : 1);
            // A death starts at frame 2 when the sequence is longer than that; other sequences
            // start at frame 0.
            const int frame = c->death_playing ? 2 : 0;
            if (frame < c->model->GetSequenceLength(found)) c->model->SetSequenceFrame(frame);
        }
    }
    fp_attach_gear(c);
    return found;
}

int fp_set_posture(FpCharacter* c, int posture)
{
    if (!c) return -1;
    if (c->posture == 6 || posture == c->posture) return c->animation;
    c->previous_posture = c->posture;
    c->posture = posture;
    if (posture == 6) c->gait = 7;
    return fp_pick_animation(c);
}

int fp_set_gait(FpCharacter* c, int gait)
{
    if (!c) return -1;
    if (c->posture == 6 || gait == c->gait) return c->animation;
    c->gait = gait;
    return fp_pick_animation(c);
}

int fp_death_animation(FpCharacter* c)
{
    if (!c) return 0;
    // The draw picks among the variants, then the posture may overrule it. With four variants and
    // r = 2 a standing person gets "Die3", while a prone one gets "Die4" whatever was drawn.
    // Posture 7 overrules the draw just for body class 2.
    const int r = game_rand() % (c->death_variants > 0 ? c->death_variants : 1);
    const char* name = r == 1 ? "Die2" : r == 2 ? "Die3" : r == 3 ? "Die4" : "Die1";
    switch (c->posture) {
    case 3: name = "Die4"; break;
    case 1: name = "Die3"; break;
    case 2: name = "Die4"; break;
    case 4:
    case 5: name = "Die1"; break;
    case 7:
        if (c->body_class == 2) name = "Die1";
        break;
    default: break;
    }
    std::snprintf(c->death_animation, sizeof c->death_animation, "%s", name);
    fp_set_posture(c, 6);
    // A body with no death sequence at all is dead at once, so the dying step moves on to the burn
    // instead of asking for the death again every frame.
    if (!c->death_playing) c->death_done = 1;
    return c->death_playing;
}

void fp_weapon_sound(FpCharacter* c, int item, int sound)
{
    if (!c || c->weapon < 0 || c->weapon >= FP_ITEM_COUNT || sound < 0 || sound > 5) return;
    const FpWeaponEntry& e = fp_entry(c->weapon);
    std::string name = e.sounds[sound];
    float loudness = 0.0f;
    if (const std::size_t at = name.find('@'); at != std::string::npos) {
        loudness = std::strtof(name.c_str() + at + 1, nullptr);
        name.resize(at);
    }
    if (name.empty()) return;
    // Sounds 0 and 1 of a weapon with several modes have one file per mode, numbered from 1, so
    // fire mode 1 plays "shot2.wav".
    if ((sound == 0 || sound == 1) && item >= 5 && e.mode_count >= 2)
        name += std::to_string(c->fire_mode[c->weapon] + 1) + ".wav";
    else
        name += ".wav";
    WorldObject* source = c->owner;
    // The player's own gear is played without a source object and without the table's loudness.
    if (c->owner && c->owner == static_cast<DynamicObject*>(player_object)) {
        source = nullptr;
        loudness = 0.0f;
    }
    sound_play(name.c_str(), nullptr, source, 0.0f, 1.0f, loudness);
}
