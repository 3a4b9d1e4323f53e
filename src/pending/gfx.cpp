// Placeholders of the shader manager.
#include "gfx/gfx_device.h"
#include "gfx/shader_manager.h"
#include "pending/pending.h"

// Shader manager.
ShaderManager* ShaderManager::Instance()
{
    ORVAX_PENDING();
    static ShaderManager manager;
    return &manager;
}
void ShaderManager::SetTextureFiltering(int)
{
    ORVAX_PENDING();
}
void ShaderManager::SetEnvironmentMapping(bool)
{
    ORVAX_PENDING();
}
