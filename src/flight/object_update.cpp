#include "flight/object_update.h"

#include "dynamics/dynamic_object.h"

#include <algorithm>
#include <climits>

bool (*tactical_step_hook)(DynamicObject* object) = nullptr;

namespace {

constexpr std::int32_t WRECK_HIDDEN_FOREVER = INT32_MIN; // a permanently hidden object

} // namespace

void wreck_timer_step(DynamicObject* o, int ms)
{
    if (o->wreck_ms == 0 || o->wreck_ms == WRECK_HIDDEN_FOREVER) return;
    o->wreck_ms = static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t(o->wreck_ms) - ms, 1));
}
