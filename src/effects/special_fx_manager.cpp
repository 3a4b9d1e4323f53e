// The one special-effects manager of the process.
#include "effects/special_fx_manager.h"

#include <new>

SpecialFxManager* SpecialFxManager::Instance()
{
    // Kept until the process ends. A failed allocation answers null and is tried again on the next call.
    static SpecialFxManager* manager = nullptr;
    if (!manager) manager = new (std::nothrow) SpecialFxManager;
    return manager;
}
