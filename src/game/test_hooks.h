#pragma once
#include <string>

// Hooks for automated runs, read from the environment once at start; none has any effect when unset.
//   ORVAX_TEST_FRAMES=N    after N frames the game quits through the normal path (as a window close).
//   ORVAX_TEST_FRAME_MS=M  the clock stops reading real time and advances M ms per frame.
//   ORVAX_TEST_SCREENSHOT=N  after N frames a screenshot is asked for, as with its key; the frames of
//                          the start menu count, so a run with no keys saves the menu.
//   ORVAX_TEST_KEYS=C,C,.. key codes pushed into the key ring one per frame, from the end of the first
//                          frame on (0: no key that frame); "23" starts a game at the start menu.
//   ORVAX_TEST_FLEET_DUMP=FILE  when a game ends, FILE gets the fleet records in use (fleet_dump_text).
//   ORVAX_TEST_WORLD_DUMP=FILE  when a game ends (before it is saved and its world freed) the world dump
//                          of orvax-tool scenario is written to FILE.
// (ORVAX_TEST_DEBUG_LOG is read by the debug log itself.)
void test_hooks_init();

// One frame was finished: counts it and advances the manual clock.
void test_hooks_frame_done();

// The frames counted since test_hooks_init.
long test_hooks_frames();

// A game has ended (before it is saved and its world freed): writes the fleet dump and the world dump
// when they are asked for.
void test_hooks_game_done();

// One line per fleet record in use: "slot N state T armour A/AM shield H/HM power P1 P2 cloak_fuel F
// exposure E reactor_fuel R shield_energy SE".
std::string fleet_dump_text();
