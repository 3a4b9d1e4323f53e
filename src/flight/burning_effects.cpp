// The gaseous-atmosphere hits and the fire and smoke of burning objects.
#include "flight/atmosphere.h"

#include "core/game_random.h"
#include "core/message_pump.h"
#include "core/vector.h"
#include "data/object_definitions.h"
#include "dynamics/damage.h"
#include "dynamics/dynamic_object.h"
#include "effects/effect_list.h"
#include "effects/particle_effects.h"
#include "models/model_node.h"
#include "terrain/terrain_height.h"
#include "world/fleet_records.h"
#include "world/group.h"
#include "data/connect.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

constexpr std::uint32_t ATMOSPHERE_HIT_MS = 1000;
constexpr std::uint32_t BURN_PERIOD_MS = 3000;
constexpr int ATMOSPHERE_DAMAGE = 5;

// Both the fire and smoke name functions write here and return a pointer to it, so a name holds
// only until the next of these calls. burning_effects hands each name to its effect before asking
// for another.
char effect_texture_name[32];

// The -1 for an object without a definition lies outside every kind range tested below, so such an
// object is neither hit nor set burning.
int kind_of(const DynamicObject* o)
{
    return o->definition ? o->definition->kind : -1;
}

// Whether `period` ms of wall-clock time have passed since `tick`; the millisecond clock wraps, so the
// difference is taken unsigned.
bool period_over(std::int32_t now, std::int32_t tick, std::uint32_t period)
{
    // Example across the wrap: with tick 2147483000 and now -2147483000 the unsigned difference is
    // 1296, so a period of 1000 is over and one of 3000 is not. A signed comparison would see time
    // running backwards.
    return static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(tick) >= period;
}

// Kinds that can show fire: 2, 3, 11 to 15, 17 to 28 and 32.
bool burning_kind(int kind)
{
    if (kind < 2 || kind > 32) return false;
    if (kind >= 4 && kind <= 10) return false;
    return kind != 16 && (kind < 29 || kind > 31);
}

// Attaches the effect so that it follows the model and makes the model's effect controller.
void attach_to_model(ParticleEffect* effect, ModelNode* model)
{
    effect_list.Add(effect);
    model->SetEffectController(true);
    if (model->effect_link)
        effect_set_parent_handle(effect, model->effect_link);
    else
        effect_set_parent_node(effect, model);
}

} // namespace

const char* fire_texture_name()
{
    // Numbers 1 to 5 give a plain name and 6 to 10 one with an "s": 3 becomes particle_fire3.tga,
    // 7 becomes particle_fire7s.tga.
    const int n = game_rand() % 10 + 1;
    std::snprintf(effect_texture_name, sizeof effect_texture_name, "particle_fire%d%s.tga", n, n >= 6 ? "s" : "");
    return effect_texture_name;
}

const char* smoke_texture_name()
{
    std::snprintf(effect_texture_name, sizeof effect_texture_name, "particle_smoke%d.tga", game_rand() % 9 + 1);
    return effect_texture_name;
}

const char* smoke_texture_name_a()
{
    std::snprintf(effect_texture_name, sizeof effect_texture_name, "particle_smoke%da.tga", game_rand() % 9 + 1);
    return effect_texture_name;
}

// Which rating decides depends on the definition's condition mask, and the bits are tested in
// order: with 0x1C set, ratings[3] decides and ratings[0] is not looked at. An object without a
// definition has mask 0 and is judged by its armor.
bool object_is_burnt_out(const DynamicObject* object)
{
    if (object->life_state != LIFE_ACTIVE) return true;
    const int mask = object->definition ? object->definition->ConditionMask() : 0;
    if (mask & 0x18) return object->ratings[3] == 0;
    if (mask & 0x04) return object->ratings[0] == 0;
    return object->armor <= 0;
}

void gaseous_atmosphere_check(DynamicObject* object)
{
    // The planet is asked about its atmosphere only when the region is a surface and the terrain
    // engine runs; the order of these tests matters.
    const bool gaseous = object->region && object->region->planet_surface && terrain_engine_running() &&
                         terrain_planet_gaseous();
    if (!gaseous) {
        // The shimmer stays on until the object cloaks outside a gaseous planet.
        if (object_is_cloaked(object))
            if (ModelNode* model = model_instance_get(object)) model->SetTurretBeam(false);
        return;
    }
    const int kind = kind_of(object);
    if (kind < 21 || kind > 24) return;
    const std::int32_t now = time_ms();
    if (!period_over(now, object->atmosphere_tick_ms, ATMOSPHERE_HIT_MS)) return;
    // The next period starts from now, not from the old tick plus 1000, so a long pause costs one
    // hit instead of a burst of them.
    object->atmosphere_tick_ms = now;
    if (ModelNode* model = model_instance_get(object)) model->SetTurretBeam(true);
    if (object->fleet_slot == FLEET_CAPITAL_SHIP && is_fleet_record(object))
        damage_capital_ship(object, ATMOSPHERE_DAMAGE, 1);
    else
        damage_object(object, ATMOSPHERE_DAMAGE, nullptr, "Gaseous atmosphere", 1, 0);
}

void burning_effects(DynamicObject* object)
{
    // Fire and smoke are made only in the region the player's object is in, and not at all without
    // a player's object.
    if (!player_object || object->region != player_object->region) return;
    if (object->condition >= 50 || object_is_burnt_out(object)) return;
    if (!burning_kind(kind_of(object))) return;
    const std::int32_t now = time_ms();
    if (!period_over(now, object->burn_tick_ms, BURN_PERIOD_MS)) return;
    // The tick is set before the model is looked up, so an object without a model or mesh is tried
    // again after the full period, not on each call.
    object->burn_tick_ms = now;
    ModelNode* model = model_instance_get(object);
    if (!model || !model->mesh) return;

    // The lower the condition, the larger the factor: 1.0 at condition 0, 0.6 at 25 and 0.216 at
    // 49, the highest whole condition that gets this far.
    const float f = 1.0f - static_cast<float>(object->condition) / 50.0f * 0.8f;
    const Vector diagonal(model->box_max.x - model->box_min.x, model->box_max.y - model->box_min.y,
                          model->box_max.z - model->box_min.z);
    // The box diagonal fits the effect to the model. A box of 30 by 40 by 120 gives 130, so the
    // fire's Size is scaled by 130, its Speed by 13 and the smoke's WindDirection by 32.5.
    const float s = std::sqrt(diagonal.x * diagonal.x + diagonal.y * diagonal.y + diagonal.z * diagonal.z);
    // The fire and smoke rise from the centre of the model's placed box and follow the model.
    const Vector& start = model->box_centre;
    const bool surface = object->region && object->region->planet_surface && terrain_engine_running();

    ParticleEffect* fire = sparks_effect_create(start, "particle_fire1.tga");
    particle_effect_read_definition(fire, "model", "burn");
    particle_effect_set_texture(fire, fire_texture_name());
    particle_effect_scale_count(fire, f);
    sparks_effect_set_direction(fire, surface ? Vector(0.0f, 1.0f, 0.0f) : Vector(0.0f, 0.0f, -1.0f));
    particle_effect_scale_setting(fire, "Size", s);
    particle_effect_scale_setting(fire, "Speed", s / 10.0f);
    particle_effect_scale_setting(fire, "Variation", s);
    sparks_effect_set_extras(fire, 1.8f, 25.0f);
    attach_to_model(fire, model);

    if (!surface) return;
    ParticleEffect* smoke = smoke_effect_create(start, "particle_smoke1.tga");
    // Each smoke definition goes with its own set of textures: "burn1" with the names ending in
    // "a", "burn" with the plain ones. Keep the pairs together when changing either.
    if (game_rand() % 2 == 0) {
        particle_effect_read_definition(smoke, "model", "burn1");
        particle_effect_set_texture(smoke, smoke_texture_name_a());
    } else {
        particle_effect_read_definition(smoke, "model", "burn");
        particle_effect_set_texture(smoke, smoke_texture_name());
    }
    for (const char* key : {"InitEnergyMax", "InitEnergyMin", "EnergySpeed"}) particle_effect_scale_setting(smoke, key, f);
    for (const char* key : {"InitSizeMax", "InitSizeMin", "WindDistortion", "ScaleSpeed"})
        particle_effect_scale_setting(smoke, key, s);
    particle_effect_scale_setting(smoke, "WindDirection", s / 4.0f);
    smoke_effect_set_extra(smoke, 50.0f);
    attach_to_model(smoke, model);
}
