// The fleet places' state codes, colours and words.
#include "hud/craft_states.h"

#include "crew/craft_records.h"
#include "crew/gamer.h"
#include "crew/launch_control.h"
#include "data/language_texts.h"
#include "data/nav_names.h"

namespace {

constexpr int kPlaces = 49;
// Subtracting a group's first place gives the zero-based index into that group's array: place 20
// is shuttles[3]. Each group spans 16 places, the last ending at kPlaces - 1.
constexpr int kFirstFighter = 1, kFirstShuttle = 17, kFirstOther = 33;

struct StateLook {
    int state;
    int colour;
    const char* key;
};

// Colour and word of each state; a state not listed is drawn in colour 4 and reads as offline.
constexpr StateLook kLooks[] = {
    {SLOT_STATE_DESTROYED, 79, "HUD_DESTROYED"},      {SLOT_STATE_OFFLINE, 79, "HUD_OFFLINE"},
    {SLOT_STATE_READY, 10, "HUD_READY"},              {SLOT_STATE_READYING, 95, "HUD_READYING"},
    {SLOT_STATE_ENGINEERING, 111, "HUD_ENGINEERING"}, {SLOT_STATE_DEPLOYED, 15, "HUD_DEPLOYED"},
    {SLOT_STATE_EJECTED, 8, "HUD_EJECTED"},           {SLOT_STATE_STOLEN, 4, "HUD_STOLEN"},
    {SLOT_STATE_UNMANNED, 96, "HUD_UNMANNED"},
};
// Also covers SLOT_STATE_NOT_SCHEDULED, so an empty place reads as offline but in colour 4, not
// the 79 of a craft that really is offline.
constexpr StateLook kOtherLook{-1, 4, "HUD_OFFLINE"};

const StateLook& look_of(int state)
{
    for (const StateLook& look : kLooks)
        if (look.state == state) return look;
    return kOtherLook;
}

} // namespace

int craft_slot_state(int place)
{
    // Answered before the record is tested, so the capital ship counts as deployed even while
    // gamer is null.
    if (place == 0) return SLOT_STATE_DEPLOYED;
    if (!gamer || place < kFirstFighter || place >= kPlaces) return SLOT_STATE_NOT_SCHEDULED;
    int state;
    bool manned;
    if (place < kFirstShuttle) {
        const int k = place - kFirstFighter;
        state = gamer->fighters[k].state;
        manned = fighter_has_pilot(k);
    } else if (place < kFirstOther) {
        const int k = place - kFirstShuttle;
        state = gamer->shuttles[k].state;
        manned = shuttle_has_pilot(k);
    } else {
        state = gamer->other_craft[place - kFirstOther].state;
        // The pilot counts are indexed by place, not by the craft's index within its group.
        manned = craft_pilot_counts[place] != 0;
    }
    // Only the ready state gives way to unmanned; a deployed or damaged craft without a pilot
    // keeps its own code.
    return state == SLOT_STATE_READY && !manned ? SLOT_STATE_UNMANNED : state;
}

int system_state_colour(int place)
{
    return look_of(craft_slot_state(place)).colour;
}

const char* craft_slot_state_text(int place)
{
    return message_text(look_of(craft_slot_state(place)).key);
}

const char* support_craft_state_text(int k)
{
    // Here k is the index within the other craft, not a place, hence kFirstOther + k for the pilot
    // count below: k = 2 reads entry 35.
    if (!gamer || k < 0 || k >= CRAFT_RECORD_COUNT) return message_text("HUD_AVAILABLE");
    const OtherCraftRecord& craft = gamer->other_craft[k];
    switch (craft.state) {
    case SLOT_STATE_DESTROYED: return message_text("HUD_DESTROYED");
    case SLOT_STATE_READY:
        return message_text(craft_pilot_counts[kFirstOther + k] != 0 ? "HUD_READY" : "HUD_UNMANNED");
    case SLOT_STATE_DEPLOYED: return nav_name_by_code(nav_name_tree, craft.deploy_place);
    // Readying, engineering, offline and the remaining states all read as available here, unlike
    // in craft_slot_state_text.
    default: return message_text("HUD_AVAILABLE");
    }
}
