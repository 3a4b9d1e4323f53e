// Placeholders of the effects that the view sequences and the hyperspace transit use.
#include "core/transform.h"
#include "effects/special_fx_manager.h"
#include "pending/pending.h"
#include "pending/sequence_services.h"

void attach_cockpit_emitter(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("attach_cockpit_emitter", object);
}
void remove_cockpit_emitter(DynamicObject* object)
{
    ORVAX_PENDING();
    pending_record("remove_cockpit_emitter", object);
}
void SpecialFxManager::ShowTunnel(const Transform&)
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::ShowTunnel", this);
}
