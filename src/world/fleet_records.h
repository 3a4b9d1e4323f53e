#pragma once
#include <cstdint>

#include "core/transform.h"
#include "core/vector3d.h"
#include "dynamics/dynamic_object.h"

// The player's fleet: 67 fleet records, one per fleet slot. Each begins with a whole DynamicObject:
// while the craft is in the world that part is the object linked into its region, so the craft and
// its fleet data are one record, its fleet_slot is its index, and it is never freed when it leaves the
// world.
//
// Slots: 0 the capital ship; 1..16 fighters FC-1..FC-16; 17..32 shuttles SC-1..SC-16; 33..48 other
// craft OC-1..OC-16; 49..65 further craft (65 the player's craft of the single-craft kinds); 66 the
// commander on foot.
//
// Several fields are known to parts of the game under more than one name; such names share one
// storage (an anonymous union of one type). The fields after the ones the reset sets are those the
// flight, HUD, menu and crew code keep in the record.

constexpr int FLEET_RECORD_COUNT = 67;
constexpr int FLEET_CAPITAL_SHIP = 0;
constexpr int FLEET_ON_FOOT = 66;

// A target designation: state 0 scanning, 1 tracking, 2 locked (fire; 3 is handled as 1); weapon index
// 255 = none. The capital ship has nine (0 the main target, 1..8 missile targets), every other record one.
struct MtdState {
    std::int16_t x = 0; // the reticle's screen position
    std::int16_t y = 0;
    std::uint8_t state = 0;
    std::int32_t scan_a = 0; // phase angles of the scanning reticle's wander (16-bit binary angles)
    std::int32_t scan_b = 0;
    std::uint8_t weapon_index = 255; // the hard point that holds the weapon (or the system index)
    WorldObject* target = nullptr;

    // State 0, no weapon, no target; the radar contact list is rebuilt.
    void Clear();
};

// One of the capital ship's ten probe slots.
struct ProbeSlot {
    DynamicObject* probe = nullptr; // the probe while it is out
    std::int32_t launched_at = 0;   // game minute of the launch
    std::int32_t state = 0;         // 0 none, 1 ready, 2 launched, 3 in orbit
    std::int32_t busy = 0;          // non-zero keeps the probe out of reports and cover
    union { // the jumps the probe has made
        std::int32_t spare = 0;
        std::int32_t jump_count;
    };
    std::int32_t kind = 9999; // item kind: 196 long, 197 medium, 198 short range; 9999 empty
    std::int32_t number = 0;  // the slot's own index
};

// Empties a probe slot (no probe, counters 0, kind 9999).
void probe_slot_reset(ProbeSlot* slot);

// A vector and three integers kept by the player's flight and on-foot movement.
struct ShipMotion {
    Vector3d vector;
    std::int32_t values[3] = {};
};

// A power consumer: demand gathered this frame, amount granted, a spare value, scale, time base.
struct WorkSlot {
    std::int32_t demand = 0;
    std::int32_t granted = 0;
    std::int32_t value = 0;
    std::int32_t scale = 0;
    std::int32_t time_base = 0;
};

// States of ShipRecord::state.
enum : std::uint8_t {
    SLOT_FREE = 0,   // in its bay aboard the capital ship (or unused)
    SLOT_IN_USE = 1, // aboard or placed, under its own crew
    SLOT_FROM_HYPERSPACE = 4,
    SLOT_IN_FLIGHT = 5,
};

struct ShipRecord : DynamicObject {
    ShipMotion motion_a;
    ShipMotion motion_b;
    std::uint8_t unused_a[30] = {};
    union { // the planet approach point
        Vector3d saved_position{};
        Vector3d planet_approach_point;
    };
    union { // the position of the planet being approached
        Vector3d orbit_centre{};
        Vector3d planet_position;
    };
    Vector3d track_point; // read by the object update, the radar list and the HUD's altitude displays
    // Order flags (FLEET_ORDER_*): set by the gate and pursuit orders, read by the flight area.
    std::uint8_t order_flags = 0;
    std::uint8_t unused_b[5] = {};
    union { // court-martial notice of the strategic step, fleet command state, docking at a base
        std::int32_t hearing_date = 0;
        std::int32_t fleet_command_state;
    };
    std::int32_t menu_level = 26;
    std::int32_t unused_c = 0;
    union { // 0..7
        std::uint8_t hud_colour_scheme = 3;
        std::uint8_t hud_colour_choice;
    };
    std::uint8_t contact_symbols = 3; // contact symbols, tactical panels, region jumps
    std::uint8_t show_portraits = 1;  // craft menus
    std::uint8_t menu_choice = 0;
    std::uint8_t hud_choice = 0;
    std::uint8_t course_view = 0; // course plotting, view hat
    // The craft's surroundings, which are also the radar panel's page: 0 a planet region, 1 a planet surface
    // for an other craft or a person, 2 space; the page keys add 3 (the fleet list) and 4, 5 (persons on
    // foot). Set when the craft is set up, launched or moved to another region.
    union {
        std::uint8_t radar_mode = 2;
        std::uint8_t centre_page;
        std::uint8_t environment;
    };
    // The ground-handling mode the flight status tags (1 VTOL, 2 taxi). Nothing sets it: the game keeps it
    // at 0, so those two tags never show (the radar page is another value).
    std::uint8_t ground_mode = 0;
    // The three bottom panels of the HUD are shown: centre (radar), left (information), right (display).
    union {
        std::uint8_t radar_panel_on = 1;
        std::uint8_t centre_panel_shown;
    };
    union {
        std::uint8_t info_panel_on = 1;
        std::uint8_t left_panel_shown;
    };
    union {
        std::uint8_t display_panel_on = 1;
        std::uint8_t right_panel_shown;
    };
    std::int32_t radar_filter = 0x63FD; // radar categories shown
    union {                             // IOD level 0..10; also the weapon power that scales the capital ship's rounds
        std::uint8_t iod_setting = 10;
        std::uint8_t weapon_power;
    };
    std::uint8_t pta_setting = 10;
    // The display panel's line of each page: [4] the officers page's person, [5] the support-craft page's
    // craft (the page menus of the display panel set these too).
    std::int8_t display_subpage[8] = {};
    std::uint8_t page_list_index[8] = {};
    std::uint8_t unused_d[4] = {};
    std::uint8_t unused_e[4] = {};
    union { // the craft's order target: gates, hyperspace, break-off, tractor, the player's target
        WorldObject* order_target = nullptr;
        WorldObject* hud_target;
        WorldObject* selected_target;
    };
    union { // the second ordered object; on foot the object the commander looks at (the craft he left)
        WorldObject* order_object = nullptr;
        WorldObject* designated_target;
        WorldObject* looked_at;
    };
    ProbeSlot probe_slots[10]; // only the capital ship's are used
    union {                    // the capital ship's drone slots (drone n + 1 in slot n); the vehicles other craft carry
        WorldObject* carried_objects[16] = {};
        WorldObject* drone_slots[16];
    };
    std::int32_t tactical_flight = 0;
    union { // SLOT_FREE .. SLOT_IN_FLIGHT; 1 and 5 are in use
        std::uint8_t state = SLOT_FREE;
        std::uint8_t slot_state;
        std::uint8_t in_use;
    };
    std::uint8_t reactor_status = 1; // reactor and officer status
    std::int16_t unused_f = -1;
    union { // 1 for the capital ship, fighters and other craft (the capital ship: missiles ready)
        std::uint8_t weapons_armed = 0;
        std::uint8_t weapons_ready;
        std::uint8_t missiles_ready;
    };
    std::uint8_t unused_g = 0;
    union { // the turrets may fire (the HUD's TURRETS gauge)
        std::uint8_t unused_h = 0;
        std::uint8_t turrets_enabled;
    };
    std::uint8_t engines_running = 0;
    union {
        std::uint8_t reactor_running = 0;
        std::uint8_t power_plant_on;
    };
    union { // radar view level 1..3
        std::uint8_t scanner_mode = 3;
        std::uint8_t view_level;
    };
    std::uint8_t unused_i[3] = {};
    std::uint8_t notice_second = 0; // cleared once the "not on the bridge" notice was given
    union {                         // bit 0: "not on the bridge" given; bits 0 and 1 set at a restart
        std::uint8_t nav_flags = 0;
        std::uint8_t notice_flags;
    };
    // Class flags, set once at start-up and kept by the reset.
    union {
        std::uint8_t is_capital_ship = 0;
        std::uint8_t is_command_craft;
    };
    std::uint8_t is_fighter = 0;
    std::uint8_t is_shuttle = 0;
    std::uint8_t is_other_craft = 0;
    std::uint8_t is_extra_slot = 0; // 49 and above
    union {
        std::uint8_t on_foot = 0;
        std::uint8_t is_on_foot;
    };
    union { // person medical state, view sequences; set while the player's medical kit operates
        std::uint8_t medical_state = 0;
        std::uint8_t surgery_active;
    };
    // The player's flight: 0 flying, 1 hovering or taking off (entered at a forward speed between -40 and
    // 40, left beyond -50 and 50), 2 on the ground.
    std::uint8_t hover_state = 0;
    std::uint8_t unused_j[2] = {};
    union { // cleared every frame: counters of the combat code
        std::uint8_t frame_counters[5] = {};
        std::uint8_t frame_bytes[5];
        struct {
            std::uint8_t warning_engaged;  // attackers
            std::uint8_t warning_missile;  // incoming missiles
            std::uint8_t warning_targeted; // warning lamps
            std::uint8_t warning_lamp_a;
            std::uint8_t warning_lamp_b;
        };
    };
    std::uint8_t hostile_seen = 0; // the capital ship: a hostile at the last alarm scan
    std::uint8_t boarder_race = 0; // race of the last boarding party
    std::uint8_t unused_k[8] = {};
    Vector3d draw_point; // draw pass
    // A running jump charge (the HUD's HDRIVE gauge): ms charged so far and ms the charge takes; none
    // while the total is 0.
    union {
        std::int32_t unused_l = 0;
        std::int32_t jump_charge_elapsed_ms;
    };
    union {
        std::int32_t unused_m = 0;
        std::int32_t jump_charge_total_ms;
    };
    std::int32_t shield_drain = 0;
    union { // energy counter of the capital ship's weapon volleys, 0..30000
        std::int32_t weapon_charge = 29999;
        std::int32_t volley_energy;
    };
    std::uint8_t unused_n[12] = {};
    union { // the capital ship's reactor fuel in ms; a craft's charge (percent x 1000000)
        std::int32_t energy_charge = 10000;
        std::int32_t fuel;
        std::int32_t fuel_reserve;
    };
    union { // shield energy in ms
        std::int32_t shield_reserve = 0;
        std::int32_t shield_energy;
    };
    std::int16_t power_a = 100; // the two power figures of the strategic step
    std::int16_t power_b = 100;
    union { // shield power: wanted shield points (the ship commands' throttle)
        std::int16_t shield_setting = 20;
        std::int16_t shield_power;
    };
    std::int16_t pilot_life = 100;
    std::int16_t copilot_life = 100;
    union { // special volley; the craft's IOD option of the IOD menu (the IOD view, a vehicle's mount view)
        std::uint8_t iod_active = 0;
        std::uint8_t special_volley;
        std::uint8_t iod_option;
    };
    std::uint8_t unused_o = 0;
    union { // cloak fuel in ms
        std::int32_t cloak_reserve = 0;
        std::int32_t cloak_fuel;
    };
    std::int32_t hold_timer_ms = 0; // hold patterns and fleet timers
    union {                         // 9 for the capital ship, else 1; allocated at start-up, kept by the reset
        MtdState* designations = nullptr;
        MtdState* mtd_states;
    };
    std::int8_t view_shake[15] = {}; // the view-shake table: five x offsets, then five y, then five z
    WorkSlot work_slots[5];
    Transform iod_transform; // the capital ship's special volley
    union {                  // 64 roster indexes of the people aboard (the away team); 255 = free
        std::uint8_t crew_ids[64];
        std::uint8_t away_team[64];
    };
    std::int32_t cloak_exposure_ms = 0; // 0..480000
    std::uint8_t status_byte = 0;       // bit 5 per frame; bit 6 planetfall on arrival; bit 7 engine on
    std::int32_t last_hit_system = -1;  // capital-ship damage
    std::int32_t critical_systems = 0;
    std::int32_t flight_controls = 0;
    std::int32_t unused_p = 0;
    std::uint8_t unused_q = 0;
    std::uint8_t tail[102] = {};

    // Fields of the flight, HUD, menu and crew code.
    union { // bit 0 autopilot engaged, bit 1 computer control (the autopilot follows the route)
        std::uint8_t automation = 0;
        std::uint8_t autopilot_state;
        std::uint8_t autopilot_flags;
    };
    std::uint8_t autopilot_lock = 0; // while set the autopilot key leaves the autopilot as it is
    std::uint8_t sequence_running = 0; // 1 while a view sequence flies the record
    Vector3d sequence_point;           // the point a view sequence flies the record to
    std::uint8_t orbit_state = 0;  // 0 none, 1 ordered, 2 in a fixed orbit
    std::uint8_t thrust_flags = 0; // bit 0 forward thrust held, bit 1 final descent of a landing
    std::uint8_t reverse_held = 0;
    std::int32_t thrust_setting = 0; // commanded speed
    double flight_speed = 0.0;
    std::int32_t throttle_percent = 100; // 0..99, 100 without a throttle
    std::int16_t pitch_input = 0;        // -500..500
    std::int16_t roll_input = 0;
    std::int16_t yaw_input = 0;
    float pitch_rate_cmd = 0.0f;
    float yaw_rate_cmd = 0.0f;
    float roll_rate_cmd = 0.0f;
    double pitch_rate_smooth = 0.0;
    double yaw_rate_smooth = 0.0;
    double roll_rate_smooth = 0.0;
    double pitch_rate_applied = 0.0;
    double yaw_rate_applied = 0.0;
    double roll_rate_applied = 0.0;
    std::int32_t energy = 0; // 0..32767
    std::int32_t solar_intake = 0;
    std::int32_t shield_level = 0; // shield display value, 0..50000
    std::uint8_t sensor_mode = 0;
    std::uint8_t scan_lock = 0;
    std::uint8_t target_lock = 0;
    std::uint8_t missile_lock_count = 0;
    std::uint8_t flight_profile = 0;
    std::uint8_t show_trails = 1;
    std::uint8_t pta_enabled = 0;
    void* planet_data = nullptr;  // the cached planet content of the record's region
    Vector3d eye_offset;          // first-person camera offset in the object's frame
    Transform aim_rotation;       // the aim of a person's weapon, or of a craft's guns in the gun-sight mode
    // Scroll Lock's gun-sight mode: the capital ship's guns fire along their muzzles turned by aim_rotation
    // instead of converging ahead of the cockpit.
    std::uint8_t gun_sight_mode = 0;
    std::uint8_t screen_blanked = 0;
    std::uint8_t weapon_groups[8][18] = {}; // launcher slot and target per group
    union { // the panel with the focus, which the selection keys act on: 0 radar, 1 information, 2 display
        std::uint8_t focused_panel = 0;
        std::uint8_t selection_class;
    };
    std::uint8_t active_panel = 0; // the panel of the last panel key, same values
    std::uint8_t panels_dirty = 0;
    std::uint8_t selection_class_allowed[3] = {};
    union { // the right (display) panel's page, 0..7
        std::uint8_t display_page = 0;
        std::uint8_t right_page;
    };
    union { // the left (information) panel's page, 0..3
        std::uint8_t info_page = 0;
        std::uint8_t left_page;
    };
    // The line each page shows: entry 1 the route step, entry 3 the probe slot (which the probe selection
    // menu also sets).
    std::uint8_t info_list_index[4] = {};
    // The officers page's list: 0 the officers, 1 the pilots (its line is display_subpage[4]); the crew
    // menus of the display panel set both.
    std::int8_t officer_page = 0;
    std::uint8_t hud_option_cycle = 0;
    std::uint8_t hud_toggle_a = 0;
    std::uint8_t hud_groups = 0;
    std::uint8_t hud_lists = 0;
    std::uint8_t mine_list_shown = 0;
    std::uint8_t nav_display_mode = 0;
    std::uint8_t marker_scale_a = 0;
    std::uint8_t marker_scale_b = 0;
    std::uint8_t target_view_overlay = 0;
    std::uint8_t system_toggles = 0; // bit 5 adds radar interference
    std::int32_t hit_highlight_ms = 0;
    std::int32_t radar_range_step = 10;
    std::uint8_t target_hold = 0;
    float cals_value = 0.0f; // the value the cockpit's CALS read-out shows
    std::uint8_t auto_weapons = 0;
    std::uint8_t ground_hold = 0;
    std::uint8_t approach_mode = 0;
    // The attitude of the camera that the HUD shows, written by the camera placement each frame: the pitch
    // with its cosine and sine, the roll and heading as cosine and sine (the pitch divided out) and as
    // angles. Angles are 16-bit binary angles, the rest 2.30 fixed point.
    std::int16_t view_pitch = 0;
    std::int32_t view_pitch_cos = 0x40000000;
    std::int32_t view_pitch_sin = 0;
    std::int32_t view_roll[2] = {};    // cosine and sine
    std::int32_t view_heading[2] = {}; // cosine and sine
    std::int16_t view_roll_angle = 0;
    std::int16_t view_heading_angle = 0;
    std::int32_t launch_blocked = 0;   // the capital ship: non-zero while it cannot launch craft
    std::int16_t route_origin = -1;    // region index of the route in the cache
    std::uint8_t route_step_count = 0;

    // The dynamic-object constructor, the constructed vectors and the reset values.
    ShipRecord();
};

// Bits of ShipRecord::order_flags. A pursuit order sets the first (the craft has an order of its own);
// a gate order sets all three (an order, heading for a gate, travelling on through it).
enum : std::uint8_t {
    FLEET_ORDER_GIVEN = 0x01,
    FLEET_ORDER_GATE = 0x02,
    FLEET_ORDER_TRAVEL = 0x04,
};

extern ShipRecord fleet_records[FLEET_RECORD_COUNT];
// The fleet craft the player controls, null before a scenario.
extern ShipRecord* player_object;

// True when the object is one of the fleet records.
bool is_fleet_record(const WorldObject* object);
// The reset of free_world: the values of an unused record; the class flags and designations stay.
void ship_record_reset(ShipRecord* record);
// The part of the reset the fleet update also uses: view shake, levels, timers and work slots.
void ship_record_reset_work(ShipRecord* record);
// 1 and 5 are in use.
bool ship_record_active(const ShipRecord* record);
// The class of a fleet slot as the commander record keeps it (0 capital ship, 1 fighters 1..16, 2 shuttles
// 17..32, 3 other craft OC-1..OC-16 in 33..48, 4 the rest) and the slot's index in it (48 is 3, 15).
int fleet_slot_class(int slot);
int fleet_slot_index_in_class(int slot);
// The commander record's index of the craft he controls in `slot`: its index within its class, and 0
// for a person (class 4: the commander on foot), as the commander file holds it.
int commander_craft_index(int slot);

// Prepares the 67 fleet records once at start-up: slot kinds, target designation states and slot
// numbers.
void fleet_records_init();
// Frees the target designation states of the fleet craft records.
void fleet_records_free_designations();
// Number of designations a record has: 9 for the capital-ship class, 1 for others that have an array.
int fleet_designation_count(const ShipRecord* record);
