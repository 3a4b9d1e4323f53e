// What the model and dynamic-object code make of the emitters: tag sparks, wreck fire, impact sparks,
// break-up fire and the cockpit node's fire.
#include "core/fatal_error.h"
#include "dynamics/dynamic_object.h"
#include "effects/explosion_emitter.h"
#include "effects/model_effect_seams.h"
#include "effects/shield_effect.h"
#include "effects/special_fx_manager.h"
#include "effects/trail_effects.h"
#include "models/model_node.h"

#include <new>

ExplosionEmitter* create_tag_emitter(ModelNode* node, ModelNodeTag* tag, const char* texture, float size)
{
    if (!tag) return nullptr;
    auto* emitter = ORVAX_CHECK_ALLOC(new (std::nothrow) TagEmitter(node, texture, tag->vectors[0], size));
    emitter->owner_tag = tag;
    emitter->fade_timer = -1.0f;
    return emitter;
}

ExplosionEmitter* create_wreck_fire(ModelNode* model)
{
    if (!model) return nullptr;
    auto* fire = ORVAX_CHECK_ALLOC(new (std::nothrow) DestructionEmitter(model));
    // Drawn where the model drawing captures it, and deleted with the model.
    model->AttachEffect(fire);
    return fire;
}

void impact_effect_create(ModelNode* model, const Vector& point, const Vector& direction)
{
    // The emitter attaches itself to the model; the manager deletes it once its sparks have died.
    auto* sparks = ORVAX_CHECK_ALLOC(new (std::nothrow) ShockwaveEmitter(model, point, direction));
    if (SpecialFxManager* manager = SpecialFxManager::Instance()) manager->AddEmitter(sparks);
}

ExplosionEmitter* make_breakup_fireball(ModelNode* node)
{
    return ORVAX_CHECK_ALLOC(new (std::nothrow) FireballEmitter(node));
}

ExplosionEmitter* make_node_emitter(ModelNode* node, int count, int timed)
{
    return ORVAX_CHECK_ALLOC(new (std::nothrow) NodeEmitter(node, count, timed));
}

void attach_cockpit_emitter(DynamicObject* object)
{
    if (object && object->model) object->model->StartCockpitEmitter();
}

void remove_cockpit_emitter(DynamicObject* object)
{
    if (object && object->model) object->model->StopCockpitEmitter();
}
