# The demo career flown from C at the start menu and saved at the end of frame 314, before the VELANZ
# raider docks, while it plays on (ORVAX_TEST_SAVE_AT writes the career's commander file as the save-game
# screen does: the record, which first finishes its minute cycle, then the world), dumped 1000 frames later.
# Two fresh processes go on from that file: one restores it through ORVAX_TEST_RESTORE, the other finds it
# as the profile's commander file and continues it with C, as a player would. Each dumps its world 1000
# frames after its start. All run with the loading untimed (ORVAX_TEST_UNTIMED_LOAD), so each pass takes
# 20 ms in all. The dumps must be the same text, whole: every object with its placed-visible flag, place,
# heading and launcher link, the player's craft with its shield display, the mission side with the
# record's clock and the phase of its minute, the radar contacts and the recent-object tables.
#
# Then the game's own save: Alt+G at frame 314, slot 1 and the dialog's yes save the career and end the
# game, whose world is dumped as it ends; a fresh process continues the slot's file with C. Its start dump
# is the saver's last, whole: the radar contacts in their order included (the save puts the region's
# statics back in the order the restore reads them in, so the saver builds its contact list again as the
# restored game does). Saving on the save-game screen ends the game, so the saver plays no further frames
# to compare with later ones. The demo career is an instant-action game, which the game does not save as
# it ends: the profile's commander file stays as it was, and the fresh copy takes the slot's file in its
# place, as restoring the slot would make it the current career.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/world_dump_compare.cmake)
set(saver ${WORK_DIR}/saver)
set(hooked ${WORK_DIR}/hooked)
set(continued ${WORK_DIR}/continued)
foreach(dir ${saver} ${hooked} ${continued})
  demo_career_game(${dir})
  set_game_resolution(${dir} 640x480)
endforeach()

set(ENV{ORVAX_TEST_KEYS} 46)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_UNTIMED_LOAD} 1)
set(ENV{ORVAX_TEST_SAVE_AT} 314:${WORK_DIR}/saved.sgd)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} 1314:${WORK_DIR}/saver.txt)
set(ENV{ORVAX_TEST_FRAMES} 1315)
run_orvax_game(${saver})
unset(ENV{ORVAX_TEST_SAVE_AT})

set(ENV{ORVAX_TEST_WORLD_DUMP_AT} +1000:${WORK_DIR}/hooked.txt)
set(ENV{ORVAX_TEST_FRAMES} 1100)
set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/saved.sgd)
run_orvax_game(${hooked})
unset(ENV{ORVAX_TEST_RESTORE})

file(COPY_FILE ${WORK_DIR}/saved.sgd ${continued}/save/player0.sgd)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} +1000:${WORK_DIR}/continued.txt)
run_orvax_game(${continued})

read_side_dumps(${WORK_DIR} saver hooked continued)
if(NOT saver MATCHES "\nchain state [1-9]" OR NOT saver MATCHES "\n  \"Resupply\" due ")
  message(FATAL_ERROR "the chain has not gone on or the docked raider's resupply is not due:\n${saver}")
endif()
if(NOT saver MATCHES "visible 1 " OR NOT saver MATCHES " launcher " OR NOT saver MATCHES "\n  contact 1 ")
  message(FATAL_ERROR "the saver's world has no placed object, launcher link or contacts to carry over:\n${saver}")
endif()
foreach(side hooked continued)
  if(NOT saver STREQUAL ${side})
    message(FATAL_ERROR "the game restored (${side}) differs from the saver's 1000 frames on:\n--- saver\n${saver}\n"
      "--- ${side}\n${${side}}")
  endif()
endforeach()

# The game's own save: Alt+G, slot 1 and the dialog's yes. The slot's file, as the profile's commander file
# of a fresh copy, is continued with C.
set(slotted ${WORK_DIR}/slotted)
set(reloaded ${WORK_DIR}/reloaded)
demo_career_game(${slotted})
set_game_resolution(${slotted} 640x480)
set(ENV{ORVAX_TEST_KEYS} "46,W312,234,W10,L400:120,W8,L280:265,W20,16")
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/slotted.txt)
set(ENV{ORVAX_TEST_FRAMES} 600)
unset(ENV{ORVAX_TEST_WORLD_DUMP_AT})
file(SHA256 ${slotted}/save/player0.sgd profile_before)
run_orvax_game(${slotted})
unset(ENV{ORVAX_TEST_WORLD_DUMP})
if(NOT EXISTS ${slotted}/save/player0.sg1 OR NOT EXISTS ${WORK_DIR}/slotted.txt)
  message(FATAL_ERROR "the save-game screen wrote no slot 1, or the game no world dump as it ended")
endif()
file(SHA256 ${slotted}/save/player0.sgd profile_after)
if(NOT profile_before STREQUAL profile_after)
  message(FATAL_ERROR "the instant-action game's commander file was saved as the game ended")
endif()
file(REMOVE_RECURSE ${reloaded})
file(COPY ${slotted}/ DESTINATION ${reloaded})
file(COPY_FILE ${slotted}/save/player0.sg1 ${reloaded}/save/player0.sgd)
set(ENV{ORVAX_TEST_KEYS} 46)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/reloaded.txt)
set(ENV{ORVAX_TEST_FRAMES} 60)
run_orvax_game(${reloaded})
foreach(name ORVAX_TEST_START_DUMP ORVAX_TEST_KEYS ORVAX_TEST_FRAME_MS ORVAX_TEST_UNTIMED_LOAD ORVAX_TEST_FRAMES)
  unset(ENV{${name}})
endforeach()
file(READ ${WORK_DIR}/slotted.txt slotted)
file(READ ${WORK_DIR}/reloaded.txt reloaded)
if(NOT slotted MATCHES "\n  contact 1 " OR NOT slotted STREQUAL reloaded)
  message(FATAL_ERROR "the game continued from the save-game screen's slot differs from the game that saved it:\n"
    "--- saved\n${slotted}\n--- continued\n${reloaded}")
endif()
message(STATUS "the restored games' worlds match the games that saved them")
