# A career saved in flight flies on as it was saved. The demo career, continued with C: 0 (the speed setting
# 0) and Ctrl+A (the autopilot on), then the commander file is written at the end of frame 300 as the
# save-game screen writes it, and the game plays on; its world is dumped 600 frames later. A fresh copy
# continues that file with C, as a player would, and dumps its world 600 frames after its start. Both run
# with the loading untimed, 20 ms a pass, so the two dumps must be the same text, whole: the autopilot
# still on, the speed setting still 0, and the ship where the saver's is.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
set(saver ${WORK_DIR}/saver)
set(continued ${WORK_DIR}/continued)
foreach(dir ${saver} ${continued})
  demo_career_game(${dir})
  set_game_resolution(${dir} 640x480)
endforeach()

set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_UNTIMED_LOAD} 1)
set(ENV{ORVAX_TEST_KEYS} "46,W150,11,430")
set(ENV{ORVAX_TEST_SAVE_AT} 300:${WORK_DIR}/saved.sgd)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} 900:${WORK_DIR}/saver.txt)
set(ENV{ORVAX_TEST_FRAMES} 901)
run_orvax_game(${saver})
unset(ENV{ORVAX_TEST_SAVE_AT})
if(NOT EXISTS ${WORK_DIR}/saved.sgd)
  message(FATAL_ERROR "the saver wrote no commander file")
endif()

file(COPY_FILE ${WORK_DIR}/saved.sgd ${continued}/save/player0.sgd)
set(ENV{ORVAX_TEST_KEYS} 46)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} +600:${WORK_DIR}/continued.txt)
set(ENV{ORVAX_TEST_FRAMES} 700)
run_orvax_game(${continued})
foreach(name ORVAX_TEST_KEYS ORVAX_TEST_FRAME_MS ORVAX_TEST_UNTIMED_LOAD ORVAX_TEST_WORLD_DUMP_AT ORVAX_TEST_FRAMES)
  unset(ENV{${name}})
endforeach()

read_side_dumps(${WORK_DIR} saver continued)
if(NOT saver MATCHES " autopilot 0x01 " OR NOT saver MATCHES "\n  armed [01] engines 1 reactor 1 thrust 0 ")
  message(FATAL_ERROR "the saver does not fly under the autopilot with the speed setting 0:\n${saver}")
endif()
if(NOT saver STREQUAL continued)
  message(FATAL_ERROR "the continued game does not fly on as the saver did:\n--- saver\n${saver}\n--- continued\n"
    "${continued}")
endif()
message(STATUS "the continued game flies on under the autopilot as the saver did")
