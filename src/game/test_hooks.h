#pragma once
#include <string>

// Hooks for automated runs, read from the environment once at start; none has any effect when unset.
//   ORVAX_TEST_FRAMES=N    after N frames the game quits through the normal path (as a window close).
//   ORVAX_TEST_FRAME_MS=M  the clock stops reading real time and advances M ms per frame.
//   ORVAX_TEST_SCREENSHOT=N  after N frames a screenshot is asked for, as with its key; the frames of
//                          the start menu count, so a run with no keys saves the menu.
//   ORVAX_TEST_KEYS=E,E,.. one entry a frame, from the end of the first frame on (game/scripted_input.h):
//                          a key code C pushed into the key ring (0: no key that frame; "23" starts a
//                          game at the start menu); "S*N" holds the key with set-1 scan code S (extended
//                          keys 0x80 | code) down for N frames, as if a person held it; M<x>:<y> moves the
//                          mouse, L<x>:<y> and R<x>:<y> click (the button down one frame), H<x>:<y>*<n>
//                          holds the left button n frames; T<text> types a character a frame (letters,
//                          digits, '-', '.', '_' a blank), X<n> types code 8, 13 or 27; W<n> waits n
//                          frames. Points are of the 640x480 screen: in the front end at the virtual
//                          screen's offset, elsewhere scaled to the window like the start menu's spots.
//   ORVAX_TEST_FLEET_DUMP=FILE  when a game ends, FILE gets the fleet records in use (fleet_dump_text).
//   ORVAX_TEST_WORLD_DUMP=FILE  when a game ends (before it is saved and its world freed) the world dump
//                          of orvax-tool scenario is written to FILE.
//   ORVAX_TEST_WORLD_DUMP_AT=FRAME:FILE  at the end of frame FRAME the same world dump is written to FILE;
//                          +N:FILE: at the end of the Nth frame after the scenario start
//                          (a state the rest of a longer run goes on from).
//   ORVAX_TEST_START_DUMP=FILE  after the scenario start (a new scenario or a restored game) the world
//                          dump is written to FILE.
//   ORVAX_TEST_EFFECTS_DUMP=FILE  when a game ends, FILE gets the particle effects: "effects live L
//                          made M", then "  KIND made N live K" for each kind made (effects_dump_text),
//                          "  section OWNER.KIND.INSTANCE read N" for each definition section read,
//                          then "emitters live L made M retired R" and "  KIND made N" per emitter kind.
//   ORVAX_TEST_SAVE=FILE   when a game ends, the saved game of its world is written to FILE, for an
//                          instant action too (which the game itself never saves).
//   ORVAX_TEST_SAVE_AT=FRAME:FILE  at the end of frame FRAME FILE gets the commander file of the career as
//                          the save-game screen writes it (the record, which first finishes its minute
//                          cycle, with the world's saved game; an instant action: the saved game of its
//                          world as ORVAX_TEST_SAVE writes it), and the game plays on.
//   ORVAX_TEST_UNTIMED_LOAD=1  with ORVAX_TEST_FRAME_MS, the loading of a scenario start takes no game time:
//                          every pass from the start on, the first included, moves the world by one frame's
//                          ms, so that a restored game's passes match those of the game that saved it.
//   ORVAX_TEST_RESTORE=FILE  just before the first scenario start (after the start-up and the new
//                          commander have cleared the saved game) FILE takes its place, so that start
//                          restores it; a commander file is loaded as C loads one (its record over the
//                          commander's, its log and its world's saved game in place of the running ones).
//   ORVAX_TEST_AUDIO_CAPTURE=FILE  the sound device is a loopback device (44100 Hz, 16-bit stereo)
//                          rendered by each frame's milliseconds; when a game ends (or the start menu
//                          quits) FILE gets the WAV.
//   ORVAX_TEST_SOUND_LOG=FILE  when a game ends FILE gets the sound channels' events, one a line:
//                          "FRAME CHANNEL start|end|stop NAME" or "FRAME - dropped NAME".
//   ORVAX_TEST_PUT=FRAME:ID:F,R,U  at the end of frame FRAME the object of script id ID is put at rest
//                          at the player's position + F, R, U along the player's forward, second and
//                          up axes (as orvax-tool scenario --put).
//   ORVAX_TEST_FRAME_STATS=FILE  at the frame limit FILE gets "frames N draws D full_screen_passes P
//                          full_screen_ms T covered_pixels C anisotropic_pixels A shaded_pixels S
//                          frame_ms M1,M2,...,MN frame_cpu_ms C1,...,CN steps NAME M1,...,MN ... steps_cpu
//                          NAME C1,...,CN ... refused_draws R [first REASON]": the draws handed to the
//                          render device, the full-screen quads and their time on the device (each waited
//                          for, so the frames run slower), the pixels the draws wrote on the GL device
//                          (every pixel each draw passed the depth test for, blended or not: a screen
//                          covered twice counts twice), those of them written by draws sampling a texture
//                          with anisotropic filtering, the pixels the fragment programs ran for, the
//                          wall-clock milliseconds of each frame (frame 1's from the start of the
//                          process's hooks, each later one's from the end of the frame before), the
//                          processor milliseconds of the game's thread in each frame (without the time
//                          other processes had the processor), for each step of the game's frame that
//                          test_hooks_frame_step named its wall-clock milliseconds in each frame (a frame's
//                          steps add up to its frame_ms; "rest" is what no step named: the front end and
//                          the frame's end) and the same in processor milliseconds, and the draws the
//                          device refused with the first reason.
//   ORVAX_TEST_SURFACE_PASSES=FILE  when a game ends, FILE gets the steps of the planet-surface pass the
//                          game reached, one a line: "NAME [ARG] COUNT" in the order first reached.
//   ORVAX_TEST_RENDER=recording  the game draws through the recording device with its log off in place
//                          of OpenGL: nothing is rasterised, so screenshots and the frame stats' device
//                          times show nothing; for runs that look at no picture. "gl" (or unset) is
//                          the OpenGL device. "shot": the OpenGL device, which rasterises only from 8
//                          frames before the ORVAX_TEST_SCREENSHOT frame on (before them every draw is
//                          still prepared and checked, but not drawn, and nothing is presented): for runs
//                          that look at the screenshot alone.
// (ORVAX_TEST_DEBUG_LOG is read by the debug log itself.)
void test_hooks_init();

// One frame was finished: counts it and advances the manual clock.
void test_hooks_frame_done();

// ORVAX_TEST_FRAME_STATS: the step `name` (a string that lives as long as the process) of the frame
// under way ends now; the time since the previous step's end, or since the frame before ended, is its.
void test_hooks_frame_step(const char* name);

// The frames counted since test_hooks_init.
long test_hooks_frames();

// The scenario start has built or restored the world: writes the start dump when it is asked for.
void test_hooks_game_started();

// A scenario start is about to restore or build the world: the first time, puts the saved game to
// restore in place of the running game's.
void test_hooks_game_starting();

// A game has ended (before it is saved and its world freed): writes the fleet dump and the world dump
// when they are asked for.
// Writes the ORVAX_TEST_AUDIO_CAPTURE file: when a game ends, or when the start menu quits.
void test_hooks_write_audio_capture();
void test_hooks_game_done();

// The particle effects made since the start and live now, by kind.
std::string effects_dump_text();

// One line per fleet record in use: "slot N state T armour A/AM shield H/HM power P1 P2 cloak_fuel F
// exposure E reactor_fuel R shield_energy SE".
std::string fleet_dump_text();
