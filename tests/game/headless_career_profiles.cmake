# The start menu's roads to the career screen of the ten profiles, played with keys and clicks.
# The first game makes a career on profile 0 (C in a fresh directory: the career screen, the first row,
# a typed name, OK, the Miscon's scenario row and ACCEPT), raises the thrust and saves it with Alt+G into
# slot 1 (the slot's row and the dialog's YES), which ends the game; Q quits. The second game continues it
# with C and flies on until the window closes, so the profile's own save is a later moment than the slot.
# The third game loads the slot: R opens the restore screen, a click on profile 0's row lists its slots, a
# click on slot 1, RESTORE and the prompt's YES; the world it starts with is the slot's. The fourth game
# starts another profile's career: N opens the new-career screen, a click on the empty second row opens
# the form, a typed name, OK and the Miscon's accept; profile 1 becomes the player's and profile 0 keeps
# its save and its slot.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/world_dump_compare.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR}/game)
set(dir ${WORK_DIR}/game)
file(REMOVE_RECURSE ${dir}/SHOTS ${dir}/save)
set_game_resolution(${dir} 640x480)
set(ENV{ORVAX_TEST_FRAME_MS} 20)

string(REPEAT "0," 18 wait_rows)
# OK on the form, the Miscon's scenario row and ACCEPT.
set(accept "L420:395,W11,L170:85,W13,L90:440")

# A game: KEYS for FRAMES frames, its debug log in the caller's `log`.
function(play name keys frames)
  set(ENV{ORVAX_TEST_KEYS} "${keys}")
  set(ENV{ORVAX_TEST_FRAMES} ${frames})
  set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/${name}.log)
  run_orvax_game(${dir})
  file(READ ${WORK_DIR}/${name}.log text)
  set(log "${text}" PARENT_SCOPE)
endfunction()
function(expect_log what)
  foreach(line IN LISTS ARGN)
    string(FIND "${log}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: the debug log lacks \"${line}\":\n${log}")
    endif()
  endforeach()
endfunction()

set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/slot.txt)
play(first "46,${wait_rows}L160:92,W3,TADA,W3,${accept},W300,78,W2,78,W2,78,W50,234,W10,L400:120,W8,L280:265,W20,16"
  900)
expect_log("the career saved into slot 1" "PLAYER CHANGED TO 0" "Initializing frontend with 25")
if(NOT EXISTS ${dir}/save/player0.sg1)
  message(FATAL_ERROR "Alt+G wrote no slot 1 of profile 0")
endif()

set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/later.txt)
play(second "46,W200" 250)
expect_log("the career continued" "Player profile 0 saved")

unset(ENV{ORVAX_TEST_WORLD_DUMP})
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/restored.txt)
play(third "19,${wait_rows}L100:90,W3,L400:120,W3,L160:440,W3,L390:250,W60" 150)
unset(ENV{ORVAX_TEST_START_DUMP})
expect_log("the slot restored" "Initializing frontend with 26")
if(log MATCHES "refused")
  message(FATAL_ERROR "the slot was refused:\n${log}")
endif()
expect_same_world(${WORK_DIR}/slot.txt ${WORK_DIR}/restored.txt "the restore screen did not start the slot's game"
  KEEP_THRUST)
file(STRINGS ${dir}/save/player.log restored_log REGEX "Restore Profile\\.\\.\\. 0")
if(NOT restored_log)
  message(FATAL_ERROR "the captain's log does not say the profile was restored")
endif()

play(fourth "49,${wait_rows}L100:120,W3,TBETA,W3,${accept},W100" 250)
expect_log("the second profile's career" "Initializing frontend with 27" "PLAYER CHANGED TO 1"
  "Entering restart() @ 'GALCOMHQ'" "Player profile 1 saved")
foreach(file player0.sgd player0.sg1 player1.sgd)
  if(NOT EXISTS ${dir}/save/${file})
    message(FATAL_ERROR "save/${file} is missing after the second profile's career began")
  endif()
endforeach()
message(STATUS "a slot was restored from the restore screen and a second profile's career was started")
