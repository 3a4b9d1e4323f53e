# The commander on foot in the game: I, the launch's 290 frames of 20 ms, Alt+E beside the capital ship in
# space, then five seconds for the jetpack's charge to pass its engagement level, then F held for three
# seconds (the up key thrusts only while no steering key such as W is held). The world dump shows fleet
# slot 66, still in Tarsis's object list, flying the jetpack well above the ship with a "FLY" caption and
# less charge than the recharge alone leaves; the sound log has the jetpack on channel 3; the picture of
# the first-person view (24). A second run with F9 three times (floating, reverse tactical, locked)
# pictures the commander in the locked chase view, the jetpack on his back.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, OUTPUT_DIR, REFERENCE_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
demo_career_game(${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS)
set_game_resolution(${WORK_DIR} 640x480)
string(REPEAT "0," 290 wait_launch)
set(keys "46,${wait_launch}218,W250,33*150")
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_FRAMES} 625)

# The first-person view while flying.
set(ENV{ORVAX_TEST_KEYS} "${keys}")
set(ENV{ORVAX_TEST_SCREENSHOT} 615)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/world.txt)
set(ENV{ORVAX_TEST_AUDIO_CAPTURE} ${WORK_DIR}/capture.wav)
set(ENV{ORVAX_TEST_SOUND_LOG} ${WORK_DIR}/sound.log)
run_orvax_game(${WORK_DIR})
unset(ENV{ORVAX_TEST_WORLD_DUMP})
unset(ENV{ORVAX_TEST_AUDIO_CAPTURE})
unset(ENV{ORVAX_TEST_SOUND_LOG})
file(READ ${WORK_DIR}/world.txt world)
if(NOT world MATCHES "\nplayer slot 66 ")
  message(FATAL_ERROR "the commander did not leave the craft:\n${world}")
endif()
# Both stay in the object list of the region they are in, Tarsis.
string(REGEX MATCH "\nregion [0-9]+ TARSISZ\n(  [^\n]*\n)*" tarsis "${world}")
string(REGEX MATCH "\n  object [0-9]+ \"COMMAND CRAFT\"[^\n]* pos (-?[0-9]+)\\.[0-9]+ (-?[0-9]+)\\.[0-9]+ (-?[0-9]+)\\.[0-9]+ " ship "${tarsis}")
set(ship_z ${CMAKE_MATCH_3})
string(REGEX MATCH "\n  object [0-9]+ \"Commander Reyes\"[^\n]* pos (-?[0-9]+)\\.[0-9]+ (-?[0-9]+)\\.[0-9]+ (-?[0-9]+)\\.[0-9]+ [^\n]* caption \"([^\"]*)\" jetpack ([0-9]+) fuel ([0-9]+)" commander "${tarsis}")
if(NOT commander OR NOT ship)
  message(FATAL_ERROR "the commander or the ship is missing from Tarsis:\n${world}")
endif()
set(commander_z ${CMAKE_MATCH_3})
set(caption "${CMAKE_MATCH_4}")
set(thrust ${CMAKE_MATCH_5})
set(fuel ${CMAKE_MATCH_6})
math(EXPR rise "${commander_z} - ${ship_z}")
# F lifts him along his up axis (he steps out level): without it he keeps the ship's height within a unit.
if(rise LESS 50)
  message(FATAL_ERROR "the commander did not fly up from the ship (${rise} units):${commander}")
endif()
if(NOT caption MATCHES "^FLY " OR NOT thrust EQUAL 1)
  message(FATAL_ERROR "the jetpack does not fly:${commander}")
endif()
# The charge starts at 0 on leaving and rises 2000 a second: idle, it would hold some 12900 here.
if(NOT fuel LESS 11000)
  message(FATAL_ERROR "flying used no charge:${commander}")
endif()
file(STRINGS ${WORK_DIR}/sound.log sounds)
if(NOT sounds MATCHES "(^|;)[0-9]+ 3 start JETPACK_ON\\.WAV(;|$)")
  message(FATAL_ERROR "no jetpack sound on channel 3: ${sounds}")
endif()
compare_picture(${REFERENCE_DIR}/on_foot_view_640x480.png ${WORK_DIR}/SHOTS/PHOTO000.PNG)
message(STATUS "the commander flies ${rise} units above the ship:${commander}")

# The chase view locked on him.
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS)
set(ENV{ORVAX_TEST_KEYS} "${keys},W60,67,0,67,0,67")
set(ENV{ORVAX_TEST_SCREENSHOT} 620)
run_orvax_game(${WORK_DIR})
compare_picture(${REFERENCE_DIR}/on_foot_chase_640x480.png ${WORK_DIR}/SHOTS/PHOTO000.PNG)
