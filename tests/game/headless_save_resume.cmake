# The demo career flown from C at the start menu, saved at the end of frame 400 while it plays on
# (ORVAX_TEST_SAVE_AT) and dumped at frame 500; a fresh process restores that save with C and dumps the world
# 100 frames after its start. Both run with the loading untimed (ORVAX_TEST_UNTIMED_LOAD), so each pass takes
# 20 ms in both. The two dumps must be the same text, whole: every object with its placed-visible flag, place,
# heading and launcher link, the player's craft with its shield display, the mission side, the radar contacts
# and the recent-object tables. That needs the world generator, the objects' turn rates and escort threats and
# the clock phase to come back with the save.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
set(saver ${WORK_DIR}/saver)
set(resumed ${WORK_DIR}/resumed)
foreach(dir ${saver} ${resumed})
  demo_career_game(${dir})
  set_game_resolution(${dir} 640x480)
endforeach()

set(ENV{ORVAX_TEST_KEYS} 46)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_UNTIMED_LOAD} 1)
set(ENV{ORVAX_TEST_SAVE_AT} 400:${WORK_DIR}/saved.sav)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} 500:${WORK_DIR}/saver.txt)
set(ENV{ORVAX_TEST_FRAMES} 505)
run_orvax_game(${saver})
unset(ENV{ORVAX_TEST_SAVE_AT})

set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/saved.sav)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} +100:${WORK_DIR}/resumed.txt)
set(ENV{ORVAX_TEST_FRAMES} 200)
run_orvax_game(${resumed})
foreach(name ORVAX_TEST_RESTORE ORVAX_TEST_KEYS ORVAX_TEST_FRAME_MS ORVAX_TEST_UNTIMED_LOAD ORVAX_TEST_WORLD_DUMP_AT
        ORVAX_TEST_FRAMES)
  unset(ENV{${name}})
endforeach()

foreach(side saver resumed)
  if(NOT EXISTS ${WORK_DIR}/${side}.txt)
    message(FATAL_ERROR "the ${side} wrote no world dump")
  endif()
  file(READ ${WORK_DIR}/${side}.txt ${side})
endforeach()
if(NOT saver MATCHES "\nchain state 2 ")
  message(FATAL_ERROR "the chain is not in its second phase, where the reminder counts:\n${saver}")
endif()
if(NOT saver MATCHES "visible 1 " OR NOT saver MATCHES " launcher ")
  message(FATAL_ERROR "the saver's world has no placed object or no launcher link to carry over:\n${saver}")
endif()
if(NOT saver STREQUAL resumed)
  message(FATAL_ERROR "the restored game's world differs from the saver's 100 frames on:\n--- saver\n${saver}\n--- resumed\n${resumed}")
endif()
message(STATUS "the restored game's world matches the game that saved it")
