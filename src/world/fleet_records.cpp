/*
 * Holds the fixed table of fleet craft, brings its records to their starting values and turns slot
 * numbers into craft classes. The table's constructors run the reset first, then
 * fleet_records_init gives each record its class flags, slot number and designation array. Later
 * resets read those class flags but leave them and the array alone, so the init has to come before
 * any reset that should arm a craft. The slot functions work from the number alone and repeat the
 * ranges the init uses, so both must change together.
 */
#include "world/fleet_records.h"

#include "core/fatal_error.h"
#include "hud/contact_list.h"
#include "world/probes.h"

#include <cstring>
#include <new>

ShipRecord fleet_records[FLEET_RECORD_COUNT];
ShipRecord* player_object = nullptr;

// Leaves the reticle position and scan phases as they are. contact_count is not a member but
// shared state, so clearing any record's designation affects the one contact list.
void MtdState::Clear()
{
    state = 0;
    weapon_index = 255;
    target = nullptr;
    contact_count = -1;
}

void probe_slot_reset(ProbeSlot* slot)
{
    slot->probe = nullptr;
    slot->launched_at = 0;
    slot->state = 0;
    slot->busy = 0;
    slot->spare = 0;
    slot->number = 0;
    slot->kind = 9999;
}

ShipRecord::ShipRecord()
{
    // crew_ids sits in a union without an initializer, so its bytes are indeterminate until they
    // are set to 255, the mark of a free place.
    std::memset(crew_ids, 255, sizeof crew_ids);
    ship_record_reset(this);
}

// Compares addresses only and never reads the object, so null simply gives false.
bool is_fleet_record(const WorldObject* object)
{
    for (const ShipRecord& record : fleet_records)
        if (object == &record) return true;
    return false;
}

void ship_record_reset_work(ShipRecord* record)
{
    std::memset(record->view_shake, 0, sizeof record->view_shake);
    record->power_a = 100;
    record->power_b = 100;
    record->pilot_life = 100;
    record->copilot_life = 100;
    record->weapon_charge = 29999;
    record->energy_charge = 10000;
    static const WorkSlot work_reset[5] = {
        {0, 0, 0, 256, 1000}, {0, 0, 0, 256, 0}, {0, 0, 1000, 256, 200}, {0, 0, 0, 256, 0}, {0, 0, 0, 256, 0},
    };
    // Whole slots are copied, so demand and grants gathered so far are lost too.
    for (int i = 0; i < 5; ++i) record->work_slots[i] = work_reset[i];
}

void ship_record_reset(ShipRecord* record)
{
    // Only the pointer is cleared; nothing here takes the object out of the region's own lists.
    record->region = nullptr;
    // Drops bit 7 and keeps the other seven: 0x85 becomes 0x05.
    record->state_flags &= static_cast<std::uint8_t>(~0x80u);

    record->hearing_date = 0;
    record->menu_level = 26;
    record->unused_c = 0;
    record->hud_colour_scheme = 3;
    record->contact_symbols = 3;
    record->show_portraits = 1;
    record->menu_choice = 0;
    record->hud_choice = 0;
    record->course_view = 0;
    record->radar_mode = 2;
    record->radar_panel_on = 1;
    record->info_panel_on = 1;
    record->display_panel_on = 1;
    record->radar_filter = 0x63FD;
    record->iod_setting = 10;
    record->pta_setting = 10;
    std::memset(record->display_subpage, 0, sizeof record->display_subpage);
    std::memset(record->page_list_index, 0, sizeof record->page_list_index);
    std::memset(record->unused_d, 0, sizeof record->unused_d);
    std::memset(record->unused_e, 0, sizeof record->unused_e);
    record->order_target = nullptr;
    record->order_object = nullptr;
    for (ProbeSlot& slot : record->probe_slots) probe_slot_reset(&slot);
    for (WorldObject*& object : record->carried_objects) object = nullptr;
    record->tactical_flight = 0;
    record->state = SLOT_FREE;
    record->reactor_status = 1;
    record->unused_f = -1;
    // Shuttles and slots 49 and above get 0. So does every record during construction, when the
    // class flags are still 0.
    record->weapons_armed = (record->is_capital_ship || record->is_fighter || record->is_other_craft) ? 1 : 0;
    record->unused_g = 0;
    record->engines_running = 0;
    record->reactor_running = 0;
    record->scanner_mode = 3;
    std::memset(record->unused_i, 0, sizeof record->unused_i);
    record->notice_second = 0;
    record->nav_flags = 0;
    record->medical_state = 0;
    record->hover_state = 0;
    std::memset(record->unused_j, 0, sizeof record->unused_j);
    std::memset(record->frame_counters, 0, sizeof record->frame_counters);
    record->hostile_seen = 0;
    record->boarder_race = 0;
    record->draw_point = Vector3d();
    record->unused_l = 0;
    record->unused_m = 0;
    record->shield_drain = 0;
    record->shield_reserve = 0;
    record->shield_setting = 20;
    record->iod_active = 0;
    record->unused_o = 0;
    record->cloak_reserve = 0;
    record->hold_timer_ms = 0;
    ship_record_reset_work(record);
    record->iod_transform.SetIdentity();
    std::memset(record->crew_ids, 255, sizeof record->crew_ids);
    record->cloak_exposure_ms = 0;
    // Keeps bit 5 alone: 0xE0 becomes 0x20.
    record->status_byte &= 0x20;
    record->last_hit_system = -1;
    record->critical_systems = 0;
    record->flight_controls = 0;
    record->unused_p = 0;
    record->unused_q = 0;
    std::memset(record->tail, 0, sizeof record->tail);
}

// SLOT_FROM_HYPERSPACE does not count as active.
bool ship_record_active(const ShipRecord* record)
{
    return record->state == SLOT_IN_USE || record->state == SLOT_IN_FLIGHT;
}

void fleet_records_init()
{
    for (int k = 0; k < FLEET_RECORD_COUNT; ++k) {
        ShipRecord& record = fleet_records[k];
        for (WorldObject*& object : record.carried_objects) object = nullptr;
        record.order_target = nullptr;
        record.order_object = nullptr;
        record.tactical_flight = 0;
        record.state = SLOT_FREE;
        record.is_capital_ship = k == 0;
        record.is_fighter = k >= 1 && k <= 16;
        record.is_shuttle = k >= 17 && k <= 32;
        record.is_other_craft = k >= 33 && k <= 48;
        // Slot 66 gets this flag as well as on_foot.
        record.is_extra_slot = k >= 49;
        record.on_foot = k == FLEET_ON_FOOT;
        const int count = k == 0 ? 9 : 1;
        // Releases the array of an earlier call; on the first call the pointer is null and
        // delete[] does nothing.
        delete[] record.designations;
        record.designations = new (std::nothrow) MtdState[count];
        if (!record.designations) out_of_memory("jxmain", __LINE__);
        for (int i = 0; i < count; ++i) record.designations[i].Clear();
        record.fleet_slot = static_cast<std::int16_t>(k);
        if (k != 0) {
            record.radar_panel_on = 1;
            record.info_panel_on = 1;
            record.display_panel_on = 1;
        }
        // On foot no hot spot pops the gauge column out, so the commander's own record shows it (with
        // the equipment strip and the date line under it); the craft show their groups while hovered.
        if (k == FLEET_ON_FOOT) record.hud_groups = 2; // the gauge column's bit
    }
}

void fleet_records_free_designations()
{
    for (ShipRecord& record : fleet_records) {
        delete[] record.designations;
        // With null here fleet_designation_count returns 0, and a later init does not free the
        // array twice.
        record.designations = nullptr;
    }
}

int fleet_designation_count(const ShipRecord* record)
{
    if (!record->designations) return 0;
    return record->is_capital_ship ? 9 : 1;
}

// Negative slots fall into class 0 and anything above 48 into class 4, with no upper check.
int fleet_slot_class(int slot)
{
    if (slot < 1) return 0;
    if (slot <= 16) return 1;
    if (slot <= 32) return 2;
    if (slot <= 48) return 3;
    return 4;
}

int fleet_slot_index_in_class(int slot)
{
    // First slot of each class, indexed by class: slot 40 is class 3, so its index is 40 - 33 = 7.
    static constexpr int first[] = {0, 1, 17, 33, 49};
    const int c = fleet_slot_class(slot);
    return c == 0 ? 0 : slot - first[c];
}

int commander_craft_index(int slot)
{
    // Slot 65 also gives 0, although its index within class 4 is 16.
    return fleet_slot_class(slot) == 4 ? 0 : fleet_slot_index_in_class(slot);
}
