# The display panel's target page on Tarsis Dock while the ship turns toward it: C at the start menu (the
# demo career), then `.` three times (the third contact is the station), I (the target page), Ctrl+F and
# Ctrl+A, and the frames go on while the autopilot turns the ship. The page's small view shows the station
# close up, and the main view the ship's surroundings. On the software rasterizer the device offers no
# anisotropy, so no draw of either view samples anisotropically with the default texture filtering (with
# it, single draws of the station took seconds and the game stood still for minutes; the main view's hulls
# made 0.6 % of the pixels and half the time). The frame statistics count the pixels sampled
# anisotropically: MAX_ANISOTROPIC is 0 there.
# Variables: ORVAX, GAME_DIR, WORK_DIR, FRAMES, MAX_ANISOTROPIC.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(log ${WORK_DIR}/debug.log)
set(stats ${WORK_DIR}/frame_stats.txt)
set(dump ${WORK_DIR}/world.txt)
string(REPEAT "0," 290 wait_launch)
set(ENV{ORVAX_TEST_KEYS} "46,${wait_launch}52,0,52,0,52,0,23,0,433,0,430")
set(ENV{ORVAX_TEST_FRAMES} ${FRAMES})
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${log})
set(ENV{ORVAX_TEST_FRAME_STATS} ${stats})
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
demo_career_game(${WORK_DIR}/game)
run_orvax_game(${WORK_DIR}/game)
file(READ ${log} trace)
if(NOT trace MATCHES "designation 0 target TER/MIL TARSIS DOCK\nkey 23\nkey 433\nkey 430\n")
  message(FATAL_ERROR "the keys did not take Tarsis Dock onto the target page:\n${trace}")
endif()
file(READ ${dump} world)
# The station is the target and the display panel shows page 1, the target page, with the autopilot on.
if(NOT world MATCHES "\n  target 2053 hold 0 camera 2053\n" OR NOT world MATCHES "\nkeys panels [^\n]* page 1 [^\n]* autopilot 0x01 ")
  message(FATAL_ERROR "the target page does not show Tarsis Dock under the autopilot:\n${world}")
endif()
check_no_refused_draws(${stats})
file(READ ${stats} line)
if(NOT line MATCHES "^frames ([0-9]+) .* anisotropic_pixels ([0-9]+) ")
  message(FATAL_ERROR "no frame statistics: ${line}")
endif()
message(STATUS "${line}")
if(CMAKE_MATCH_2 GREATER ${MAX_ANISOTROPIC})
  message(FATAL_ERROR "${CMAKE_MATCH_2} pixels were sampled anisotropically (at most ${MAX_ANISOTROPIC}): draws "
    "sample anisotropically on the software rasterizer")
endif()
