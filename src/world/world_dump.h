#pragma once
#include <cstdio>
#include <string>

// A fixed-format text of the world for tests and tools: per active region each dynamic object (script
// id, name, model, race, caste, life state, placed-visible flag, position, first axis and radius to
// three decimals, mission, action, navigation mode, the goal, target, leader and escorted object as
// script id or quoted name, and the offset of its current order record) and its shots (definition and
// launcher); the player's fleet slot with its speed and velocity and the block of its target,
// designations, systems and weapon types; what the flight keys write (the
// player's panels, pages and list indexes, radar, scanner and range, labels, colours and marker scales,
// autopilot and the missile's object; mouse flight, entry mode and the question on display; the
// commander's tow); the order lists that hold waypoints, the script flag words that are not zero, both
// event lists (kind, due time, number, object), the commander's experience, credits, medals, status, rank
// and career, the three visitor lists (key:roster, head first) and the mission chain's state, current
// record id, next minute, reminder time and skip flag; then the radar contact list of the region the HUD
// shows (brought up to date first, as the radar panel does: region, filter, count and each entry's object
// and colour) and the three recent-object tables in slot order ("-" for an empty slot).
// While the tactical-operations screen is open, a line "tacops" comes before the contacts: its region,
// view mode, zoom, camera, view angles, followed object, history depth, contact and mark counts, the
// grid lines of its last frame and its two flag words.
void world_dump(std::FILE* out);
// That line (without its newline).
std::string tacops_dump_line();
