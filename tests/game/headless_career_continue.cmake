# A new career's first game ended by closing the window is saved and continued with C where it ended, and
# Alt+Q quits without saving. The first run makes the career from the start menu (the career screen's
# first profile, the form with a typed name and the carrier class, the Miscon's demo scenario and
# ACCEPT), waits out the launch camera and raises the thrust setting with keypad +; the run's end closes
# the window. The second run types C: its restored world is the one the first run ended with (the world
# dumps compared), and the ship flies on at its speed, its thrust setting kept. It then quits with Alt+Q
# and Y, which saves nothing: the third run's C starts from the same save as the second's.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/world_dump_compare.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR}/game)
set(dir ${WORK_DIR}/game)
file(REMOVE_RECURSE ${dir}/SHOTS ${dir}/save)
set_game_resolution(${dir} 640x480)
set(ENV{ORVAX_TEST_FRAME_MS} 20)

# The world dumps compared below (tests/support/world_dump_compare.cmake) keep the player's thrust setting,
# which the saved game holds.

# The first game: the new career, the launch, the thrust raised; the run's end closes the window.
set(ENV{ORVAX_TEST_KEYS}
  "${new_career_keys},W300,78,W2,78,W2,78,W50")
set(ENV{ORVAX_TEST_FRAMES} 470)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/first.log)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/first.txt)
run_orvax_game(${dir})
file(READ ${WORK_DIR}/first.log log)
if(NOT log MATCHES "Entering restart\\(\\) @ 'GALCOMHQ'" OR NOT log MATCHES "Player profile 0 saved")
  message(FATAL_ERROR "the new career was not played and saved:\n${log}")
endif()
if(log MATCHES "Saved game not written")
  message(FATAL_ERROR "the new career's world was not saved:\n${log}")
endif()
file(READ ${WORK_DIR}/first.txt world)
if(NOT world MATCHES "\n  armed [0-9]+ engines 1 reactor [0-9]+ thrust [1-9][0-9]* ")
  message(FATAL_ERROR "the first game did not end with the thrust raised:\n${world}")
endif()

# The second game: C continues the career where the window was closed; ten seconds on the ship still
# flies at its thrust setting; then Alt+Q and Y.
set(ENV{ORVAX_TEST_KEYS} "46,W500,216,W30,21,W20")
set(ENV{ORVAX_TEST_FRAMES} 700)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/second.log)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/second_start.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/second_end.txt)
run_orvax_game(${dir})
expect_same_world(${WORK_DIR}/first.txt ${WORK_DIR}/second_start.txt
  "C did not continue the career where its window was closed" KEEP_THRUST)
file(READ ${WORK_DIR}/second.log log)
if(NOT log MATCHES "question 18 answered yes")
  message(FATAL_ERROR "Alt+Q and Y did not quit:\n${log}")
endif()
file(READ ${WORK_DIR}/second_end.txt world)
if(NOT world MATCHES "\n  armed [0-9]+ engines 1 reactor [0-9]+ thrust [1-9][0-9]* ")
  message(FATAL_ERROR "the continued game lost its thrust setting:\n${world}")
endif()

# The third game: C starts from the save the second started from, not from where Alt+Q left it.
set(ENV{ORVAX_TEST_KEYS} "46,W5")
set(ENV{ORVAX_TEST_FRAMES} 40)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/third.log)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/third_start.txt)
unset(ENV{ORVAX_TEST_WORLD_DUMP})
run_orvax_game(${dir})
expect_same_world(${WORK_DIR}/second_start.txt ${WORK_DIR}/third_start.txt
  "Alt+Q saved the game it quit" KEEP_THRUST)
message(STATUS "the new career was saved at its end, continued there, and Alt+Q saved nothing")
