// Placeholders of the effects that the view sequences and the hyperspace transit use.
#include "core/transform.h"
#include "effects/special_fx_manager.h"
#include "pending/pending.h"

void SpecialFxManager::ShowTunnel(const Transform&)
{
    ORVAX_PENDING();
    pending_record("SpecialFxManager::ShowTunnel", this);
}
