#pragma once
#include <cstdint>
#include <string>

struct DynamicObject;
struct Transform;
struct WorldObject;

// The target view: one object rendered through its own small viewport into a rectangle of the HUD, with
// its data laid over it (the jump ETA, ratings, shield and armour gauges, state word, names, goal and the
// tow-capture aim), or in the stores form its cargo manifest.

// The player's guided missile, the missile camera's object: the last one the player launched at a target
// (a guided missile of subtype 3, 4 or 10) or from the tactical screen's orbit-to-surface launch; null
// while there is none. Cleared when it hits, and by the object clean-up when it leaves the world.
extern DynamicObject* player_missile;

// The time left in a jump as the view shows it: "  ETA: h:mm:ss  ", with blanks for the colons while
// `pulse` is set; a negative time counts as 0.
std::string target_eta_text(std::int32_t ms_left, bool pulse);
// The rating line of an object by its definition's condition mask: with 0x10 the fourth rating alone;
// otherwise the fourth (0x8), first (0x4), second (0x2) and third (0x1) ratings, "---" where the bit
// is clear.
std::string target_rating_text(int mask, const std::uint8_t ratings[4]);
// The state word of an object (" ATTACK ", " TOWED ", ...); null when none applies.
const char* target_state_word(DynamicObject* object);

// Draws the view of `object` into the rectangle (screen pixels, ends included) seen through `camera`
// (the object's placement relative to the viewer). stores_form 1 shows the manifest, paged by *subpage
// (clamped and stored back); `far` draws a solid region feature as a wire globe.
void draw_target_view(int x0, int x1, int y0, int y1, const Transform& camera, WorldObject* object, int stores_form,
                      bool far, std::int8_t* subpage);
