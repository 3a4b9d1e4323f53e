#pragma once
// The states of the player's fleet places as the HUD and the tactical screens show them: a code, its
// palette colour and its word. Places 0..48 are the fleet slots: 0 the capital ship, 1..16 the fighters,
// 17..32 the shuttles, 33..48 the other craft.

// The state codes of the craft blocks (crew/craft_records.h) and the one the places add.
enum : int {
    SLOT_STATE_NOT_SCHEDULED = 0,
    SLOT_STATE_DESTROYED = 3,
    SLOT_STATE_READY = 6,
    SLOT_STATE_READYING = 7,
    SLOT_STATE_ENGINEERING = 8,
    SLOT_STATE_OFFLINE = 9,
    SLOT_STATE_DEPLOYED = 10,
    SLOT_STATE_EJECTED = 13,
    SLOT_STATE_STOLEN = 16,
    SLOT_STATE_UNMANNED = 17, // ready, but nobody aboard to fly it
};

// The state of a place: the capital ship is always deployed (10); a support craft's is its block's, a
// ready one without a pilot aboard unmanned (17). Without a commander record, or outside 0..48: 0.
int craft_slot_state(int place);
// The palette colour of a place's state (the bay squares, the tactical screen's craft lists).
int system_state_colour(int place);
// The word of a place's state, in the player's language.
const char* craft_slot_state_text(int place);
// The word of other craft k's state as a shuttle's cargo line shows it: its navigation place's name
// while it is set down.
const char* support_craft_state_text(int k);
