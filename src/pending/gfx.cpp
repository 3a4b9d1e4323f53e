// Placeholders of the graphics device's full-screen passes.
#include "gfx/shader_manager.h"
#include "pending/pending.h"

void ShaderManager::DrawFullScreenGlow()
{
    ORVAX_PENDING();
    pending_record("ShaderManager::DrawFullScreenGlow", this);
}
