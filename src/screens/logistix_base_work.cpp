/*
 * Repairs ship systems with parts bought from the base's market, and settles their price and time.
 * order_base_work reckons parts and cost in one pass, updates the balance and the system, then
 * takes the parts from the market in a second pass. refit_craft runs it over a range of systems in
 * turn, so an order finds the market and the balance as the one before left them. The time goes
 * through add_base_work_time, which keeps the longest figure and not the sum.
 */
#include "screens/logistix_base_work.h"

#include "core/debug_log.h"
#include "crew/gamer.h"
#include "data/system_defs.h"
#include "screens/computer_helpers.h"
#include "screens/craft_selection.h"

#include <algorithm>

namespace {

// The repair's sums in two's-complement 32-bit arithmetic, wrapping as the stored figures do, without
// the undefined behaviour of a signed overflow.
std::int32_t wrap32(std::int64_t v)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
}
std::int32_t mul32(std::int32_t a, std::int32_t b)
{
    // The product of two 32-bit values fits in 64 bits, so it is exact until wrap32 cuts it down.
    return wrap32(static_cast<std::int64_t>(a) * b);
}
// A zero divisor gives 0, and INT32_MIN / -1, whose quotient does not fit, gives INT32_MIN back.
// Other quotients round toward zero.
std::int32_t div32(std::int32_t a, std::int32_t b)
{
    if (b == 0) return 0;
    if (a == INT32_MIN && b == -1) return a;
    return a / b;
}

} // namespace

void add_base_work_time(int minutes)
{
    if (!gamer) return;
    // With 120 minutes pending, an order of 90 leaves 120 and one of 150 raises it to 150.
    gamer->pending_minutes = static_cast<std::int16_t>(std::max<int>(gamer->pending_minutes, minutes));
}

BaseWorkResult order_base_work(int system, int kind)
{
    BaseWorkResult r;
    r.system = system;
    ShipSystem* s = gamer ? gamer->ship_system(system) : nullptr;
    // A refused order returns with only its system number filled in and changes nothing.
    if (!s || kind != 2) return r;
    const SystemDefinition* def = system_definition_at(s->definition);
    const int count = def ? def->components_used() : 0;
    const std::int32_t t = def ? def->repair_hours() : 0;
    const std::int32_t c = s->condition;

    // What the market supplies.
    std::int32_t parts = 0, cost = 0, missing = 0;
    // Components count from 1. Entry 0 of damaged_parts is not bought for; it is cleared at the
    // end when no part was missing.
    for (int i = 1; i < count; ++i) {
        const int need = s->damaged_parts[i];
        if (need == 0) continue;
        const int item = def->component(i);
        const int units = gamer->market_count(item);
        if (units > 0) {
            const int take = std::min(units, need);
            missing += need - take;
            cost = wrap32(static_cast<std::int64_t>(cost) + mul32(gamer->market_price(item), take));
            parts += take;
        } else {
            missing += 1;
        }
    }

    std::int16_t minutes = 0;
    std::int32_t condition = 100;
    // With t = 2, condition 40, 3 parts bought and 1 missing, the time is 60 * 3 * 60 / 100 / 4 =
    // 27 minutes, the condition 40 + 60 * 3 / 4 = 85, and the labour 27 * 500 / 30 = 450 on top of
    // the parts. With none bought, time and labour are 0 and the condition stays.
    if (parts != 0 || missing != 0) {
        minutes =
            static_cast<std::int16_t>(div32(div32(mul32(mul32(parts, mul32(t, 30)), 100 - c), 100), parts + missing));
        if (missing != 0) condition = c + div32(mul32(100 - c, parts), parts + missing);
        cost = wrap32(static_cast<std::int64_t>(cost) + div32(mul32(minutes, 500), 30));
    } else {
        // No part is damaged, so only labour counts and the condition goes to 100: t = 2 at
        // condition 40 takes 60 * 60 / 100 = 36 minutes and costs 600.
        minutes = static_cast<std::int16_t>(div32(mul32(mul32(t, 30), 100 - c), 100));
        cost = div32(mul32(minutes, 500), 30);
    }

    // Free service skips the payment, but the result still reports the cost, with charged left
    // false.
    if (!friendly_base_service()) {
        // Money is kept and shown unsigned: a cost above the balance would wrap it to a fortune.
        const auto balance = static_cast<std::uint64_t>(gamer->finances);
        if (cost > 0 && static_cast<std::uint64_t>(cost) > balance) {
            debug_printf("base work cost %d exceeds finances\n", cost);
            gamer->finances = 0;
        } else {
            gamer->finances -= cost;
        }
        r.charged = true;
    }

    s->condition = static_cast<std::int8_t>(condition);
    s->update_system_state();
    gamer->assign_repair_crew(system, 0);

    // The parts leave the market only now, after the cost was reckoned from the stock. What the
    // market could not supply stays recorded as damage.
    for (int i = 1; i < count; ++i) {
        const int need = s->damaged_parts[i];
        if (need == 0) continue;
        const int item = def->component(i);
        const int units = gamer->market_count(item);
        if (units <= 0) continue;
        const int take = std::min(units, need);
        gamer->add_market_count(item, -take);
        s->damaged_parts[i] = static_cast<std::int8_t>(need - take);
    }
    if (missing == 0) s->damaged_parts[0] = 0;

    draw_finances();
    add_base_work_time(minutes);
    r.condition = s->condition;
    r.state = s->state;
    r.minutes = minutes;
    r.cost = cost;
    return r;
}

// The pointer leads into the gamer's own record, so a write through it changes the craft, as
// refit_craft does. An index out of range or an unlisted class gives null.
std::int16_t* player_craft_charge()
{
    if (!gamer) return nullptr;
    const int k = gamer->player_craft_index;
    if (k < 0 || k >= CRAFT_RECORD_COUNT) return nullptr;
    switch (gamer->player_craft_class) {
    case 1:
        return &gamer->fighters[k].charge;
    case 2:
    case 6:
    case 7:
    case 8:
        return &gamer->shuttles[k].charge;
    case 3:
    case 10:
    case 11:
    case 12:
        return &gamer->other_craft[k].charge;
    default:
        return nullptr;
    }
}

bool refit_craft(int kind, int index, void (*each)(const BaseWorkResult&))
{
    int first = 0, last = 0;
    if (!gamer || !system_range(kind, index, first, last)) return false;
    // The range includes last. An order that does nothing is still reported to the callback.
    for (int n = first; n <= last; ++n) {
        const BaseWorkResult r = order_base_work(n, 2);
        if (each) each(r);
    }
    if (std::int16_t* charge = player_craft_charge()) *charge = 100;
    return true;
}
