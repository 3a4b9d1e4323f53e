/*
 * Shows what hits and destruction look like on an object's model. A hit goes through
 * show_shield_hit, which creates the object's shield effect once, then lets shield_hit_mode choose
 * between shield textures, hull impact sparks or nothing. A dying object goes through
 * player_death, called repeatedly with elapsed time: persons get an animation or a burn effect,
 * while other objects advance a breakup clock that triggers the blast and may leave a textured
 * wreck. Explosion point data comes from the shared settings stream, under a name picked by
 * definition kind.
 */
#include "dynamics/hit_effects.h"

#include "audio/sound.h"
#include "core/game_config.h"
#include "core/game_random.h"
#include "core/render_switches.h"
#include "core/vector.h"
#include "data/object_definitions.h"
#include "dynamics/destruction.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/explosion_files.h"
#include "dynamics/wreck_textures.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "effects/shield_effect.h"
#include "gfx/bitmaps.h"
#include "hud/view_overlays.h"
#include "models/model_node.h"
#include "onfoot/fp_character.h"
#include "terrain/planets.h"
#include "world/group.h"
#include "world/region_lists.h"

#include <algorithm>
#include <cstdio>

std::uint8_t hit_effects_suppressed = 0;
// Filled on first use by apply_damage_textures and shared between objects, which store only a slot
// number.
Bitmap* damage_texture_slots[4] = {};

namespace {

constexpr std::uint32_t ROUND_FLAG = 0x4000;
constexpr std::int8_t LIFE_DYING_LIMIT = -127; // a dying object is never taken for an active one

int definition_kind(const DynamicObject* o)
{
    return o->definition ? o->definition->kind : -1;
}

bool leaves_wreck(const DynamicObject* o)
{
    return o->definition && o->definition->LeavesWreck();
}

} // namespace

// Kinds not listed fall into class 0. shield_hit_mode treats classes 0 and 1 alike, as showing
// nothing on an unshielded hit, so a new kind needs an entry here before it can show hull impacts.
int ObjectDefinition::ShockwaveClass() const
{
    switch (kind) {
    case 5:
    case 7:
    case 8:
    case 9:
    case 34:
    case 35:
    case 36:
    case 37:
        return 1;
    case 2:
    case 3:
    case 4:
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 18:
    case 19:
    case 20:
    case 22:
    case 27:
        return 2;
    case 6:
    case 15:
    case 17:
    case 21:
    case 23:
    case 24:
    case 25:
    case 26:
        return 3;
    default:
        return 0;
    }
}

bool ObjectDefinition::ShowsShieldHits() const
{
    return kind == 3 || kind == 13 || kind == 15 || (kind >= 19 && kind <= 26) || kind == 28;
}

bool ObjectDefinition::IsSubtype11Round() const
{
    return (flags & ROUND_FLAG) != 0 && subtype == 11;
}

// Returns -1 for no effect, 0 for a healthy shield, 1 for a weak one and 2 for a hull hit without
// shield. Weak means under 100 points or under a quarter of the maximum: with shield_max 1000, 249
// gives 1 and 250 gives 0.
int shield_hit_mode(const DynamicObject* o)
{
    const ObjectDefinition* definition = o->definition;
    if (o->shield != 0 && o->shield_max != 0) {
        if (!definition || !definition->ShowsShieldHits()) return -1;
        return o->shield < 100 || 4 * o->shield < o->shield_max ? 1 : 0;
    }
    const int shockwave = definition ? definition->ShockwaveClass() : 0;
    return shockwave == 0 || shockwave == 1 ? -1 : 2;
}

void show_shield_hit(DynamicObject* o, const Vector3d& point, const Vector3d& direction, int strong)
{
    if (!o || hit_effects_suppressed || diagnostic_hide_shield_anims) return;
    if (o->life_state != LIFE_ACTIVE && o->life_state != LIFE_DEAD) return;
    ModelNode* model = o->model;
    if (!model) return;

    const Vector3d local = o->orientation.InverseRotateVector(point.Minus(o->position));
    // The model's axes differ from the object's: its x is the object's -y, its y the object's z,
    // its z the object's x. A local point (10, 2, 3) becomes (-2, 3, 10).
    const Vector hit(static_cast<float>(-local.y), static_cast<float>(local.z), static_cast<float>(local.x));

    // The effect is built on the first hit and kept in o->shockwave for later ones, even if the
    // mode chosen below turns out to show nothing.
    if (!o->shockwave) {
        const Vector extent = model->box_max.Minus(model->box_min);
        const float e = std::max({extent.x, extent.y, extent.z});
        if (e > 0.0f) {
            // Dividing by the longest side keeps the shield in the model's proportions. Extents of
            // 20, 10 and 40 give a scale of 0.5, 0.25 and 1 with a radius of 40 / 2 * 1.4 = 28. A
            // box of no size is skipped, as it would divide by zero.
            const Vector scale(extent.x / e, extent.y / e, extent.z / e);
            ShieldSettings settings;
            settings.alpha_range = 10.0f;
            settings.alpha_speed = 50.0f;
            settings.alpha_start = 30.0f;
            settings.pulse = 0;
            settings.tex_move_speed = 0.2f;
            settings.tex_rot_speed = 0.3f;
            ParticleEffect* effect = shield_effect_create(model, e / 2.0f * 1.4f, scale, settings, "shock8.tga");
            if (effect) {
                o->shockwave = effect_list.Add(effect);
                // The list entry exists only after Add, so the effect learns its holder
                // afterwards.
                effect->SetHolder(o->shockwave);
            }
        }
    }

    const int mode = shield_hit_mode(o);
    if (mode < 0) return;
    if (mode == 0) shield_effect_set_texture(o->shockwave, "shock8.tga");
    if (mode == 1) shield_effect_set_texture(o->shockwave, "shock7.tga");
    if (mode == 2 && game_config.GetImpactDamageFX() == 1) {
        const int kind = definition_kind(o);
        model->large_sparks = kind == 21 || (kind >= 23 && kind <= 26) ? 1 : 0;
        const Vector towards(static_cast<float>(-direction.y), static_cast<float>(direction.z),
                             static_cast<float>(-direction.x));
        impact_effect_create(model, hit, towards);
    }
    shield_effect_add_hit(o->shockwave, hit, strong ? 2.0f : 0.5f, mode);
}

void apply_damage_textures(DynamicObject* o)
{
    if (o->model) {
        const bool animated = config_optimize_models();
        // A model instance is built either animated or not, so a changed setting means releasing
        // it and creating another. The pointer is tested again below because the object may have
        // no model after that.
        if ((o->model->animated != 0) != animated) {
            model_instance_release(o);
            model_instance_create(o, animated);
        }
        if (o->model && !leaves_wreck(o)) o->model->ResetEffects();
    }
    int slot = o->damage_texture_slot;
    if (slot >= 0 && slot < 4 && damage_texture_slots[slot]) return;
    // A slot in range is kept even when its bitmap is not loaded yet; only an invalid one is drawn
    // at random. Slot -1 with a random value of 6 becomes slot 2 and loads "damageL3.tga".
    if (slot < 0 || slot >= 4) slot = game_rand() % 4;
    if (!damage_texture_slots[slot]) {
        char name[32];
        std::snprintf(name, sizeof name, "damageL%d.tga", slot + 1);
        damage_texture_slots[slot] = bitmap_load(name, 3, 8888, 0);
    }
    o->damage_texture_slot = slot;
}

// Advances the death of an object by t; it does nothing once the object is active, dead or a
// wreck. For objects with a model, life_state is worked out anew on each call from the breakup
// clock, so the clock is the real progress and life_state only its whole thousands.
void player_death(DynamicObject* o, int t)
{
    if (!o || o->life_state == LIFE_ACTIVE || o->life_state == LIFE_DEAD || o->life_state == LIFE_WRECK) return;
    if (object_is_person(o)) {
        if (o->life_state > 0) return;
        // A locked animation cannot give way to the death animation, so the person burns instead.
        // Otherwise the running check keeps the animation and its sound from restarting on each
        // call.
        if (fp_animation_locked(o->fp_character)) {
            o->life_state = 0;
            start_burn_effect(o);
        } else if (!fp_death_animation_running(o->fp_character)) {
            fp_death_animation(o->fp_character, 1);
            char wav[32];
            std::snprintf(wav, sizeof wav, "player_death%d.wav", game_rand() % 3 + 1);
            sound_play(wav, nullptr, o, 0.0f, 1.0f, 0.0f);
        }
    } else if (ModelNode* model = o->model) {
        const bool wreck = leaves_wreck(o);
        std::uint8_t& child_fx = render_switches[SWITCH_EXPLODING_CHILD_PARTICLE_FX];
        const std::uint8_t saved = child_fx;
        // The switch is global, so it is turned off only around this one breakup step and then
        // restored; otherwise other objects would lose their child particles too.
        if (wreck) child_fx = 0;
        const std::int32_t before = model->breakup_clock;
        model->AdvanceBreakup(static_cast<float>(t) * 10.0f);
        child_fx = saved;
        const bool moved = model->breakup_clock != before;
        // True only on the call that crosses the lead: with a lead of 1000, going from 900 to 1050
        // passes, and the next step from 1050 does not.
        const bool passed = before < model->breakup_lead && model->breakup_clock >= model->breakup_lead;
        if (passed || !moved) {
            // A model that did not advance its own clock gets t added by hand, so life_state still
            // progresses, and its blast comes without waiting for the lead.
            if (!moved) model->breakup_clock += t;
            if (definition_kind(o) == 29)
                grenade_end(o);
            else
                create_blast(o);
            if (wreck) {
                // Minutes to milliseconds: 5 becomes 300000.
                o->wreck_ms = o->definition->wreck_minutes * 60000;
                apply_damage_textures(o);
            }
        }
        // The division drops the fraction: a clock 2500 short of the base gives -2.
        o->life_state = static_cast<std::int8_t>((model->breakup_clock - model->breakup_base) / 1000);
    }
    // The computed number can coincide with LIFE_ACTIVE, which would make the early return above
    // end the dying process halfway.
    if (o->life_state == LIFE_ACTIVE) o->life_state = LIFE_DYING_LIMIT;
}

// The action is set even without a model, so the object's state changes though nothing is drawn;
// start_beam_up_effect does the same.
void start_beam_down_effect(DynamicObject* o)
{
    if (o->model) o->model->SetTimedEffect(4, 100.0f, 100, "particle_fire1.tga", 1, 1, 0);
    o->action = 13;
}

void start_beam_up_effect(DynamicObject* o)
{
    if (o->model) o->model->SetTimedEffect(5, 100.0f, 100, "particle_fire1.tga", 0, 1, 0);
    o->action = 12;
}

void start_burn_effect(DynamicObject* o)
{
    if (!o->model) return;
    o->model->SetTimedEffectDuration(30.0f);
    o->model->SetTimedEffect(6, 100.0f, 100, "particle_fire1.tga", 0, 1, 0);
}

// Null means the object has no explosion of its own, which start_explosion_effect accepts. Kind 0
// gets a name only with ROUND_FLAG set, and there subtypes 4 and 10 differ from the rest.
const char* explosion_file_for_kind(const ObjectDefinition* definition)
{
    if (!definition) return nullptr;
    switch (definition->kind) {
    case 0:
        if (!(definition->flags & ROUND_FLAG)) return nullptr;
        return definition->subtype == 4 || definition->subtype == 10 ? "random.xpl" : "missile.xpl";
    case 2:
        return "civil.xpl";
    case 3:
    case 13:
        return "milit.xpl";
    case 4:
        return "cargo.xpl";
    case 6:
        return "asteroid.xpl";
    case 10:
        return "mine.xpl";
    case 11:
    case 28:
        return "ground.xpl3";
    case 12:
        return "probe.xpl";
    case 14:
        return "ground.xpl2";
    case 15:
        return "ods.xpl";
    case 17:
    case 32:
        return "naval.xpl1";
    case 18:
        return "ground.xpl1";
    case 19:
        return "closeair.xpl";
    case 20:
        return "shuttle.xpl";
    case 21:
        return "transport.xpl";
    case 22:
        return "fighter.xpl";
    case 23:
        return "cruiser.xpl";
    case 24:
        return "carrier.xpl";
    case 25:
        return "milit.xpl1";
    case 26:
        return "station.xpl1";
    case 27:
        return "ground.xpl4";
    case 30:
    case 39:
    case 40:
        return "grenade_frag.xpl";
    case 33:
        return "naval.xpl2";
    case 38:
        return "grenade_prox.xpl";
    default:
        return nullptr;
    }
}

// Returns 0 without a name and 1 without an object or model; otherwise the result of reading the
// points. The stream is fetched before the object is checked, so a named call with a null object
// still loads the settings.
int start_explosion_effect(DynamicObject* o, const char* name)
{
    if (!name) return 0;
    std::istream& stream = explosion_definition_stream();
    if (!o || !o->model) return 1;
    const ObjectDefinition* definition = o->definition;
    // The size flag is set on the model before its explosion points are read.
    if (definition && (definition->IsSubtype11Round() || definition->IsGrenade())) o->model->large_explosion = 1;
    return o->model->ReadExplosionPoints(stream, name, true);
}
