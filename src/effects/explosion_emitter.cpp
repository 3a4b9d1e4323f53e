#include "effects/explosion_emitter.h"

#include "gfx/gfx_device.h"

void ExplosionEmitter::CaptureWorldMatrix()
{
    if (gfx_device) {
        gfx_device->GetMWM(captured_world);
        gfx_device->GetWVM(captured_view);
        captured_viewport = gfx_device->current_viewport;
    }
    use_captured_matrix = true;
}
