#pragma once
#include <cstdint>

#include "crew/ship_system.h"

// The lasting data of the craft the capital ship carries, 16 of each kind, kept inside the commander
// record and stored with its image. Craft states share one table of codes: 3 lost, 6 ready in its bay,
// 7 being readied, 8 with the engineers, 9 offline, 10 away from the ship, 13 crew ejected, 16 stolen.

enum : std::int16_t {
    CRAFT_LOST = 3,
    CRAFT_READY = 6,
    CRAFT_READYING = 7,
    CRAFT_ENGINEERING = 8,
    CRAFT_OFFLINE = 9,
    CRAFT_DEPLOYED = 10,
    CRAFT_AUTO = 11,
    CRAFT_MANUAL = 12,
    CRAFT_EJECTED = 13,
    CRAFT_STOLEN = 16,
};

constexpr std::int16_t MISSION_UNASSIGNED = 0x7fff;

// The text of a craft (or system) state code 0..16; an empty text for any other code.
const char* craft_state_text(int state);

struct FighterRecord {
    static constexpr int image_size = 870;
    static constexpr int system_count = 16;

    std::uint8_t reserved[4] = {};
    std::int16_t fighter_index = 0;
    ShipSystem systems[system_count]; // system indices 65 + 16k ..
    std::int16_t stores[10] = {};     // item kind in each stores slot, 9999 empty
    std::int16_t state = 0;
    std::int16_t charge = 0;        // energy charge percent
    std::int16_t ready_minutes = 0; // readying work still to do
    std::int8_t mode = 0;           // 11 at init, read by nothing
    std::int8_t rearm_mode = 0;     // 11 AUTO, 12 MANUAL
    std::int16_t mission = 0;       // 0..9, 0x7fff unassigned
    std::int16_t reserved_end = 0;

    // Fighter k ready in its bay: full charge, no mission, empty stores, its 16 systems in working
    // order; the readying minutes stay.
    void fighter_bay_init(int k);
    // The mission, with the ten stores set to its loadout (nothing is taken from or returned to the
    // ship's stores); a mission without a loadout leaves the stores.
    void set_fighter_mission(int m);
    // "STRIKE" .. "ESCORT 2", "UNASSIGNED" or "UNKNOWN".
    const char* fighter_mission_name() const;
    bool fighter_is_available() const; // not lost, away, ejected or stolen
    bool fighter_is_intact() const;    // neither lost nor ejected
    // The fighter goes to the engineers (8), offline (9), readying for the minutes (7) or ready (6),
    // by its systems and charge; the combat officer reports a change once.
    void begin_readying(int minutes);

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.field("reserved", r.reserved);
        v.field("fighter_index", r.fighter_index);
        v.records("systems", r.systems);
        v.field("stores", r.stores);
        v.field("state", r.state);
        v.field("charge", r.charge);
        v.field("ready_minutes", r.ready_minutes);
        v.field("mode", r.mode);
        v.field("rearm_mode", r.rearm_mode);
        v.field("mission", r.mission);
        v.field("reserved_end", r.reserved_end);
    }
};

struct ShuttleRecord {
    static constexpr int image_size = 1561;
    static constexpr int system_count = 12;

    std::int16_t craft_index = 0;
    ShipSystem systems[system_count]; // indices 321 + 12k ..
    std::int16_t state = 0;
    std::uint8_t reserved = 0; // 100 at init
    std::int16_t order = 0;
    std::int16_t cargo[462] = {}; // count of each item kind aboard
    std::int16_t charge = 0;
    std::uint8_t carried_drone = 0; // 99 none
    std::uint8_t carried_oc = 0;    // 99 none
    std::uint8_t reserved_end[2] = {};

    // Shuttle k ready in its bay, empty, fully charged, carrying nothing, its 12 systems in order.
    void shuttle_bay_init(int k);
    const char* shuttle_state_name() const;
    bool shuttle_is_available() const; // not lost, offline, away or stolen
    bool shuttle_is_present() const;   // neither lost nor offline

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.field("craft_index", r.craft_index);
        v.records("systems", r.systems);
        v.field("state", r.state);
        v.field("reserved", r.reserved);
        v.field("order", r.order);
        v.field("cargo", r.cargo);
        v.field("charge", r.charge);
        v.field("carried_drone", r.carried_drone);
        v.field("carried_oc", r.carried_oc);
        v.field("reserved_end", r.reserved_end);
    }
};

struct OtherCraftRecord {
    static constexpr int image_size = 1683;
    static constexpr int system_count = 14;

    std::int16_t craft_index = 0;
    ShipSystem systems[system_count]; // indices 513 + 14k ..
    std::int16_t state = 0;
    std::uint8_t reserved = 0; // 100 at init
    std::int16_t order = 0;
    std::int16_t cargo[462] = {};
    std::int16_t charge = 0;
    std::int16_t gun_ammo[10] = {}; // item kind 283 per loaded slot, 9999 empty
    std::int16_t deploy_place = 0;  // navigation place code where it was set down

    // Other craft k ready in its bay, empty, fully charged, its guns loaded, its 14 systems in order;
    // the place it was set down stays.
    void oc_bay_init(int k);
    const char* craft_state_name_oc() const;
    bool oc_is_available() const; // not lost, offline, away or stolen
    bool oc_is_present() const;   // neither lost nor offline

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.field("craft_index", r.craft_index);
        v.records("systems", r.systems);
        v.field("state", r.state);
        v.field("reserved", r.reserved);
        v.field("order", r.order);
        v.field("cargo", r.cargo);
        v.field("charge", r.charge);
        v.field("gun_ammo", r.gun_ammo);
        v.field("deploy_place", r.deploy_place);
    }
};

struct DroneRecord {
    static constexpr int image_size = 45;

    std::int16_t state = 0;
    std::int8_t condition = 0;        // 0..100
    std::int16_t held_items[10] = {}; // 9999 empty
    std::int16_t held_counts[10] = {};
    std::int16_t deploy_place = 0; // 0 none

    // Ready in its bay, whole, holding nothing, not set down anywhere.
    void drone_bay_init();
    const char* craft_state_name() const;
    bool drone_is_available() const; // not lost, offline, away or stolen
    // "FULL" above 999 units held, else "<percent>% FULL" of 1000; one shared text, overwritten by the
    // next call.
    const char* drone_fill_text() const;

    template <class V, class R> static void fields(V& v, R& r)
    {
        v.field("state", r.state);
        v.field("condition", r.condition);
        v.field("held_items", r.held_items);
        v.field("held_counts", r.held_counts);
        v.field("deploy_place", r.deploy_place);
    }
};
