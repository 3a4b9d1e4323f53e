// The fleet craft's energy bookkeeping of each frame.
#include "crew/craft_energy.h"

#include "core/frame_state.h"
#include "core/integer_math.h"
#include "crew/crew_member.h"
#include "crew/gamer.h"
#include "data/alliance.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/motion_helpers.h"
#include "effects/scene_lighting.h"
#include "hud/contact_list.h"
#include "crew/object_info.h"
#include "core/vector.h"
#include "core/vector3d.h"
#include "world/fleet_records.h"
#include "world/probes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr std::int32_t ENERGY_MAX = 32767;
constexpr std::int32_t SHIELD_LEVEL_MAX = 50000;
constexpr std::int32_t WEAPON_CHARGE_MAX = 30000;
constexpr int ROSTER_CHIEF_RESEARCH = 7;

std::int32_t clamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// Condition of system n of the capital ship; without a commander record nothing is known of damage.
int capital_condition(int n)
{
    return gamer ? gamer->systems[n].condition : 100;
}

// The weapon demand of a frame: (frame time x 30000) x condition / (charge time x divisor) + 1, none
// for a charge time of 0 or less.
std::int32_t weapon_demand(std::int64_t condition, std::int32_t charge_time, int divisor)
{
    if (charge_time <= 0) return 0;
    // With a 50 ms frame, condition 100, charge time 5000 and divisor 300 this is 1500000 x 100 /
    // 1500000 = 100, and the demand becomes 101. The + 1 keeps a weak system asking for something.
    const std::int32_t q = muldiv_saturating(clamp32(std::int64_t{frame_ms} * 30000), clamp32(condition),
                                             clamp32(std::int64_t{charge_time} * divisor));
    return clamp32(std::int64_t{q} + 1);
}

// Steps 1 to 5 of a small craft: shield demand, conversion of fuel, sharing, the shield's move.
void small_craft_energy(ShipRecord* r, std::int16_t* charge)
{
    if (r->shield_level < 0) r->shield_level = 0;
    // The setting is stretched onto the 0 to 50000 scale of the level: setting 30 of a maximum of
    // 60 aims at 25000. A craft without a shield maximum aims at 0, which also avoids a division
    // by zero.
    const std::int32_t target = r->shield_max != 0 ? muldiv_saturating(r->shield_setting, SHIELD_LEVEL_MAX, r->shield_max) : 0;
    add_power_demand(r, 2, static_cast<float>(std::llabs(std::int64_t{target} - r->shield_level)));

    // Fuel into energy; a slot 0 without a scale or time base converts nothing.
    WorkSlot& plant = r->work_slots[0];
    std::int64_t u = 0;
    // The conversion takes a share of the gap to a full store, so it slows as the store fills:
    // with energy 20000, scale 256, time base 1000 and a 50 ms frame it wants 12767 x 50 / 1000 =
    // 638 units. The clamp below holds it to the fuel left.
    if (r->power_plant_on && plant.scale > 0 && plant.time_base > 0)
        u = (std::int64_t{ENERGY_MAX - r->energy} * 256 / plant.scale) * frame_ms / plant.time_base;
    u = std::clamp<std::int64_t>(u, 0, std::max(0, r->energy_charge));
    r->energy_charge = clamp32(r->energy_charge - u);
    if (charge) *charge = static_cast<std::int16_t>(r->energy_charge / 1000000);
    if (plant.scale > 0) r->energy = clamp32(r->energy + u * plant.scale / 256);

    // The energy shared among the demands, in proportion when it is short.
    std::int64_t total = 0;
    for (const WorkSlot& s : r->work_slots) total += s.demand;
    if (total != 0) {
        if (total <= r->energy) {
            for (WorkSlot& s : r->work_slots) s.granted = s.demand;
            r->energy = clamp32(r->energy - total);
        } else {
            // When energy is short each slot gets the same fraction. For energy 3000 against a
            // total of 12000, f is 16383, so a demand of 8000 yields 1999 at scale 256; the - 1
            // errs downward, and the store is then emptied.
            const std::int64_t f = std::int64_t{r->energy} * 65536 / total - 1;
            for (WorkSlot& s : r->work_slots) s.granted = clamp32((f * s.demand / 65536) * s.scale / 256);
            r->energy = 0;
        }
        for (WorkSlot& s : r->work_slots) s.demand = 0;
    } else {
        // Clearing matters because the shield move and the weapon charging read the grants
        // afterwards and would otherwise reuse the last frame's share.
        for (WorkSlot& s : r->work_slots) s.granted = 0; // nothing asked, nothing given
    }
    r->energy = std::min(r->energy, ENERGY_MAX);

    // The shield moves toward its target, never past it.
    const std::int32_t step = clamp32((std::int64_t{r->work_slots[2].granted} + 4) / 5);
    // The step is a fifth of the shield slot's grant, rounded up, so a grant of 12 moves the level
    // by 3 and a grant of 1 still moves it by 1.
    if (target > r->shield_level)
        r->shield_level = clamp32(std::min<std::int64_t>(target, std::int64_t{r->shield_level} + step));
    else
        r->shield_level = clamp32(std::max<std::int64_t>(target, std::int64_t{r->shield_level} - step));
}

// The contact the record scans, while its identification is not complete.
DynamicObject* scanned_contact(ShipRecord* r)
{
    if (!r->selected_target || object_progress_percent(r->selected_target) >= 100) return nullptr;
    return as_dynamic(r->selected_target);
}

// The scan-lock and sensor-mode factors of a scan.
std::int64_t scan_factors(const ShipRecord* r)
{
    return (r->scan_lock ? 3 : 2) * (r->sensor_mode != 0 ? 10 : 3);
}

std::int32_t saturate_scan(std::int64_t a)
{
    return clamp32(std::min<std::int64_t>(a, std::numeric_limits<std::int32_t>::max()));
}

void shuttle_step(ShipRecord* r)
{
    // Slots 17 to 32 map to the commander's shuttles 0 to 15. Without such a record the systems
    // count as 100 percent and the remaining fuel is not copied out.
    ShuttleRecord* shuttle = gamer && r->fleet_slot >= 17 && r->fleet_slot <= 32 ? &gamer->shuttles[r->fleet_slot - 17] : nullptr;
    if (DynamicObject* contact = scanned_contact(r)) {
        const int video = shuttle ? shuttle->systems[1].condition : 100;
        const int main = shuttle ? shuttle->systems[8].condition : 100;
        const int tacscan = shuttle ? shuttle->systems[7].condition : 100;
        // The added constants let a broken system slow the scan rather than stop it. With all
        // three at 100, no lock and sensor mode 0 this is 1716000 / 10000 = 171, then x 6 x 2500 =
        // 2565000.
        std::int64_t a = std::int64_t{video + 30} * (main + 20) * (tacscan + 10) / 10000 * scan_factors(r) * 2500;
        const int coverage = probe_coverage(contact->region) / 25;
        if (coverage != 0) a *= coverage;
        scan_contact_step(contact, r, saturate_scan(a), false);
    }
    small_craft_energy(r, shuttle ? &shuttle->charge : nullptr);
}

void other_craft_step(ShipRecord* r)
{
    OtherCraftRecord* craft =
        gamer && r->fleet_slot >= 33 && r->fleet_slot <= 48 ? &gamer->other_craft[r->fleet_slot - 33] : nullptr;
    const int gun = craft ? craft->systems[8].condition : 100;
    // The weapon demand must be in before small_craft_energy, which shares out the energy and
    // clears the demands; the grant in slot 1 is then turned into charge. The factor 3 there
    // matches the divisor 300 here: at condition 100, slot scale 256 and time base 0, a fully
    // granted demand refills 30000 in about the charge time.
    add_power_demand(r, 1, static_cast<float>(weapon_demand(gun, craft_charge_time(r), 300)));
    small_craft_energy(r, craft ? &craft->charge : nullptr);
    r->weapon_charge = clamp32(std::int64_t{r->weapon_charge} + std::int64_t{r->work_slots[1].granted} * 3);
}

void fighter_step(ShipRecord* r)
{
    const int k = r->fleet_slot - 1;
    FighterRecord* fighter = gamer && k >= 0 && k < 16 ? &gamer->fighters[k] : nullptr;
    if (DynamicObject* contact = scanned_contact(r)) {
        const int video = fighter ? fighter->systems[3].condition : 100;
        const int main = fighter ? fighter->systems[10].condition : 100;
        const int tacscan = fighter ? fighter->systems[14].condition : 100;
        std::int64_t a = std::int64_t{video + 30} * (main + 20) * (tacscan + 10) / 10000 * scan_factors(r);
        if (fighter) {
            // Pilot and copilot each multiply the amount by their ability, so abilities 60 and 50
            // give a factor of 3000. Capping after each step keeps the next product within 64
            // bits.
            for (CrewMember* crew : {crew_pilot(gamer->assigned_fighter_pilot(k)),
                                     crew_pilot(gamer->assigned_fighter_copilot(k))})
                if (crew && crew->life > 30) a = std::min<std::int64_t>(a * crew->ability, std::numeric_limits<std::int32_t>::max());
        }
        scan_contact_step(contact, r, saturate_scan(a), false);
    }
    const int gun = fighter ? fighter->systems[11].condition : 100;
    add_power_demand(r, 1, static_cast<float>(weapon_demand(gun, craft_charge_time(r), 300)));
    small_craft_energy(r, fighter ? &fighter->charge : nullptr);
    r->weapon_charge = clamp32(std::int64_t{r->weapon_charge} + std::int64_t{r->work_slots[1].granted} * 3);
}

// Unlike the small craft, the capital ship does not use the work slots here: its energy is
// recomputed each frame from system conditions, and its shield and weapons depend on the power
// status of their consumers.
void capital_step(ShipRecord* r)
{
    if (DynamicObject* contact = scanned_contact(r)) {
        std::int64_t a = std::int64_t{capital_condition(12) + 20} * (capital_condition(3) + 20) * (capital_condition(13) + 50) /
                         1000 * scan_factors(r);
        bool ignore_cloak = false;
        CrewMember* research = gamer ? gamer->crew_member(ROSTER_CHIEF_RESEARCH) : nullptr;
        if (research && research->is_aboard() && research->location() == LOCATION_ON_STATION) {
            a *= research->ability + 100;
            ignore_cloak = research->ability > 75;
        }
        scan_contact_step(contact, r, saturate_scan(a), ignore_cloak);
    }

    r->energy = capital_condition(51) * capital_condition(50) * capital_condition(54) / 10000;

    // The sun's direction in the ship's frame: the light travels away from the sun.
    const Vector& light = SceneLighting::Instance()->light_direction;
    const Vector3d sun = r->orientation.InverseRotateVector(Vector3d(-light.x, -light.y, -light.z));
    const int z = std::max(0, static_cast<int>(std::clamp(sun.z * 100.0, -1e9, 1e9)));
    r->solar_intake = z * (capital_condition(56) / 2 + capital_condition(59) / 2) / 100;
    if (gamer) gamer->solar_output = static_cast<std::int16_t>(r->solar_intake);

    if (r->shield_reserve < 1) {
        r->shield_level = 0;
        r->shield = 0;
    } else {
        // Without condition or power the level stays where it is. Otherwise it closes a per-mille
        // share of the gap: x = 500 and a 50 ms frame give a rate of 5, so a gap of 10000 closes
        // by about 50.
        const std::int32_t x = capital_condition(64) * ship_system_status(8);
        if (x != 0 && r->shield_max != 0) {
            const std::int32_t target = muldiv_saturating(r->shield_setting, SHIELD_LEVEL_MAX, r->shield_max);
            const std::int32_t rate = muldiv_saturating(x, frame_ms, 5000);
            r->shield_level = clamp32(std::int64_t{r->shield_level} +
                                      muldiv_saturating(clamp32(std::int64_t{target} - r->shield_level), rate, 1000) + 1);
        }
    }

    const std::int32_t add =
        weapon_demand(std::int64_t{capital_condition(24)} * ship_system_status(9), craft_charge_time(r), 500);
    r->weapon_charge = clamp32(std::min<std::int64_t>(std::int64_t{r->weapon_charge} + add, WEAPON_CHARGE_MAX));
}

} // namespace

std::int32_t craft_charge_time(const ShipRecord* record)
{
    return record->definition ? record->definition->gun_reload_ms : 0;
}

void add_power_demand(ShipRecord* record, int slot, float amount)
{
    if (slot < 0 || slot >= 5 || !(amount >= 1.0f)) return;
    WorkSlot& s = record->work_slots[slot];
    if (s.scale <= 0 || s.time_base < 0) return;
    const std::int64_t a = amount >= 2147483647.0f ? 2147483647 : static_cast<std::int64_t>(amount);
    std::int64_t d = a * 256 / s.scale;
    // Rounded up, so a small request is not lost in a short frame: amount 1000 at scale 128 is
    // 2000, and over a time base of 1000 a 50 ms frame asks for 100. A time base of 0 asks for the
    // whole amount at once.
    if (s.time_base != 0) d = (d * frame_ms + s.time_base - 1) / s.time_base;
    s.demand = clamp32(std::int64_t{s.demand} + d);
}

void scan_contact_step(WorldObject* contact, ShipRecord* scanner, std::int32_t amount, bool ignore_cloak)
{
    DynamicObject* t = as_dynamic(contact);
    if (!t || !scanner || t->progress_ms == IDENTIFICATION_COMPLETE) return;
    if (!ignore_cloak && t->cloak_state == CLOAK_CLOAKED) return;
    if (t->info_flags & OBJECT_NEVER_IDENTIFIED) return;
    // A sensor byte of 99 and a 50 ms frame give 5000, or 625 for a friendly contact, which thus
    // takes about eight times as long to identify. With radius 200 and a distance term of 1000 the
    // step is then the whole amount, or an eighth of it.
    const std::int32_t r1 =
        (static_cast<std::uint8_t>(t->sensor_byte) + 1) * frame_ms / (object_is_friendly(t, scanner) ? 8 : 1);
    const std::int32_t r2 = muldiv_saturating(static_cast<std::int32_t>(t->radius), r1, 1000);
    const double distance = t->position.Minus(scanner->position).Length() + 31.0;
    const std::int32_t e = muldiv_saturating(amount, r2, static_cast<std::int32_t>(std::clamp(distance, 1.0, 2e9)));
    const std::int64_t progress = std::int64_t{std::max(0, t->progress_ms)} + e;
    if (progress >= IDENTIFICATION_END) {
        t->progress_ms = IDENTIFICATION_COMPLETE;
        contact_count = -1;
    } else {
        t->progress_ms = static_cast<std::int32_t>(std::max<std::int64_t>(0, progress));
    }
}

void update_ship_records(ShipRecord* record)
{
    if (record->slot_state != SLOT_IN_USE && record->slot_state != SLOT_IN_FLIGHT) return;
    if (record->is_shuttle) shuttle_step(record);
    if (record->is_other_craft) other_craft_step(record);
    if (record->is_fighter) fighter_step(record);
    if (record->is_capital_ship) capital_step(record);

    // The steps for fighters and other craft add their weapon grant without an upper limit, so the
    // limits are applied here, before the shield points are derived from the level.
    record->weapon_charge = std::clamp(record->weapon_charge, 0, WEAPON_CHARGE_MAX);
    record->shield_level = std::clamp(record->shield_level, 0, SHIELD_LEVEL_MAX);
    // Twice the maximum plus 1 adds a half at full level: 50000 with a maximum of 60 gives 60.5,
    // and the final minimum brings it to 60. A level of 25000 gives about 30.
    std::int32_t points =
        std::max(0, muldiv_saturating(record->shield_level, clamp32(std::int64_t{record->shield_max} * 2 + 1), 100000));
    if (record->is_capital_ship) points = muldiv_saturating(points, capital_condition(64), 100);
    record->shield = std::min(points, record->shield_max);
}
