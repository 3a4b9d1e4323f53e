// The commander steps out of the craft he controls and becomes the person of fleet slot 66.
#include "crew/crew_member.h"
#include "crew/crew_messages.h"
#include "crew/gamer.h"
#include "data/connect.h"
#include "data/object_definitions.h"
#include "dynamics/dynamic_object.h"
#include "dynamics/orders.h"
#include "flight/launch_craft.h"
#include "onfoot/fp_character.h"
#include "onfoot/naval.h"
#include "onfoot/person_actions.h"
#include "onfoot/player_person.h"
#include "onfoot/stances.h"
#include "screens/personal_gear.h"
#include "world/fleet_records.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace {

constexpr int PROFILE_COMMANDER = 0;
constexpr int PROFILE_SPACE_MARINE = 9;
constexpr std::uint32_t DEF_FLAG_AIRBORNE = 0x20;

// The commander's kit before a re-equip, so that a refused exit gives it back whole.
struct KitSnapshot {
    CrewMember* self = nullptr;
    std::array<std::int16_t, CREW_KIT_KINDS> kit{};

    KitSnapshot()
    {
        self = crew_member_by_index(0);
        if (self) std::copy(std::begin(self->kit), std::end(self->kit), kit.begin());
    }
    void Restore() const
    {
        if (self) std::copy(kit.begin(), kit.end(), std::begin(self->kit));
    }
};

// The craft on a planet may be left at once when it is not flying: on the ground, afloat, unable to move
// or hovering. Hovering is the flight dynamics' slow state (below a walking pace, kept by the player's
// controls), or the lift-off key's take-off state; the commander is set down on the ground under it.
bool may_leave_on_planet(const ShipRecord* craft)
{
    const ObjectDefinition* d = craft->definition;
    const bool slow = craft->hover_state == 1;
    return object_is_naval(craft) || craft->on_ground || !d || (d->flags & DEF_FLAG_AIRBORNE) == 0 ||
           object_is_floating_or_sinking(craft) || object_is_immobile(craft) || slow;
}

} // namespace

void leave_craft(Region* region, int force)
{
    ShipRecord* craft = player_object;
    ShipRecord* commander = &fleet_records[FLEET_ON_FOOT];
    if (!craft || craft == commander || craft->on_foot) return;
    const bool planet = region && region->planet_surface != 0;
    const int profile = gamer ? gamer->career : PROFILE_COMMANDER;

    if (FpCharacter* gear = craft->fp_character) {
        const bool heavy = gear->body_class == 2;
        if (planet && heavy && profile == PROFILE_SPACE_MARINE) {
            static const char* const voices[] = {"BEEP01.WAV", nullptr};
            crew_message(0, "You cannot exit this craft while on a planet or you'll die", voices, 1000, 15, 4);
            return;
        }
    }
    // Whether the exit is allowed is settled before the commander's kit is touched.
    if (planet) {
        if (!force && !may_leave_on_planet(craft)) return;
    } else {
        if (profile != PROFILE_COMMANDER && profile != PROFILE_SPACE_MARINE) return;
        const bool fighter_allowed = craft->is_fighter && profile == PROFILE_SPACE_MARINE;
        if (!craft->is_capital_ship && !craft->is_shuttle && !fighter_allowed) return;
    }
    // A gear record made for the other surroundings is made again for these; it is held aside until
    // the commander is out, so that a refused launch leaves everything as it was.
    FpCharacter* unsuited = nullptr;
    if (FpCharacter* gear = craft->fp_character; gear && (gear->body_class == 2) == planet) {
        unsuited = gear;
        craft->fp_character = nullptr;
    }
    const KitSnapshot before;
    if (planet && profile == PROFILE_COMMANDER && !craft->fp_character) equip_commander(PROFILE_COMMANDER, 0);
    if (!planet && profile == PROFILE_COMMANDER) equip_commander(PROFILE_SPACE_MARINE, 0);

    if (!LaunchCraft(commander, craft, region)) {
        before.Restore();
        if (unsuited) craft->fp_character = unsuited;
        return;
    }
    if (unsuited) fp_character_delete(unsuited, craft->model);
    craft->fp_character = nullptr;
    commander->looked_at = craft; // the object the commander on foot addresses
    // The craft he leaves halts; the capital ship goes on as it was, under its weight over a planet.
    if (!craft->is_capital_ship) order_halt(craft);
    // Set in space and cleared on a planet: the record may come back from a region of the other kind.
    commander->weightless = planet ? 0 : 1;
    commander->launcher = nullptr;
    commander->launcher_hold_ms = 0;
    if (CrewMember* self = crew_member_by_index(0))
        commander->fatigue_floor = static_cast<std::uint8_t>(crew_fatigue_factor(self));
    // He steps out standing (flying when weightless in the air), so the walk and stand captions and
    // the gestures that need a stance have one from the first frame.
    if (fp_stance(commander->fp_character) < 0) set_stance(commander, 0);
    if (fp_current_weapon(commander->fp_character) == -1)
        choose_person_animation(commander, 0);
    else
        weapon_on_hand_node(commander);
    // The pointer was wherever the craft's controls left it; the first frame of mouse look puts it back at
    // the centre instead of turning and pitching the body by that offset.
    recentre_mouse = 1;
}
