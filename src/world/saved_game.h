#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The saved game "save\player.sav": the whole running world (regions, their contents, the fleet craft
// records, events, waypoints, visitors, script flags, the mission chain and the settings of the
// trailer) in one little-endian file without field tags. Object links are written as instance
// references (the object's number in its region's iteration order and the region's index) and resolved
// after the whole file was read.
//
// Writing builds the whole image in memory, walks it with the same checked reader the restore and
// `orvax-tool save-dump` use, and only then replaces the file atomically, so a failed save never
// replaces a good one. Reading checks every count, index and reference it uses; a damaged file gives a
// "Save file Corrupt, ..." message instead of a crash.

class ByteWriter;
struct WorldObject;
struct Region;

// The profile of the saved game last restored, -1 when none.
extern int loaded_profile;
// The format number the last restore read (always written as 3, never checked).
extern std::int32_t save_format_number;

// Writes the running game to save/player.sav: 1 when written, 0 when nothing was written (instant
// action, no player craft in the world, a profile outside 0..9, an image that does not walk or an I/O error; the old file then stays
// as it was and the error log says why).
int save_game();
// Rebuilds the world from save/player.sav: 1 when a saved game was read, 0 when there is no commander
// record, no file, an empty file, no end of the header, or a saved world without the player's craft
// (refused with a line in the error log: the world is freed again and the scenario starts). A damaged file ends the process with the
// fatal message and exit status 1, the file untouched.
int restore_game();

// Called by the scenario start after it has set the game clock: a world just restored from a file that
// keeps its clock phase takes back the milliseconds left in its game minute, the strategic step's timer,
// the physics ramp and the game minute, so that it plays on as the saved game would have. Otherwise
// nothing changes.
void restore_clock_phase();

// Draws the restore progress screen ("RESTORING GAME, PLEASE WAIT..." and the text, when given).
void restore_progress(const char* text);
// Whether the player's craft is in the world: a player object in use, in a region. A saved game is
// written and restored only with one.
bool player_craft_present();

// The encodings of the file. A string is one length byte (at most 255 text bytes are stored), then
// the text and a 0 byte when the length is not 0; an object reference is the int32 instance number
// (0 none) and, when not 0, the int16 region index; a region reference is the int16 table index + 1.
void save_write_string(ByteWriter& out, const char* text);
void save_write_object_ref(ByteWriter& out, const WorldObject* object);
void save_write_region_ref(ByteWriter& out, const Region* region);

// The result of reading a saved-game image.
struct SaveReadResult {
    int status = 0;         // 1 read, 0 no saved game (empty, no header end), -1 damaged
    std::size_t offset = 0; // where the damage was found
    std::string message;    // "Save file Corrupt, ..." for damage
};

// Builds the saved-game image of the running world (1), or leaves `image` empty (0) when the profile
// is outside 0..9 or the commander plays instant action.
int save_build_image(std::vector<std::uint8_t>& image);
// Walks an image without changing the world: every section and record is checked as the restore
// checks it. With `dump`, one line per section and record with its byte offset is appended. Without
// `mission_known` (no scenario loaded) the AG entries of events and the mission chain's record are not
// checked against the scenario.
SaveReadResult save_walk(std::span<const std::uint8_t> image, std::string* dump, bool mission_known);
// Rebuilds the world from an image (the world freed before); damage is reported, not fatal (the world
// may then be half built: free it).
SaveReadResult save_restore_image(std::span<const std::uint8_t> image);
