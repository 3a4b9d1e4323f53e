# The Tactical loadout's people, cargo and drone functions through orvax-tool in a copy of the built game
# directory: commander-script's commands on the demo carrier (two shuttles, each carrying the drone of its
# number as a new game leaves them), and the cargo list of shuttle 1 by the screen driver against its
# reference picture (ORVAX_UPDATE_REFERENCES=1 makes the reference instead).
# Variables: TOOL, COMPARE, GAME_DIR, WORK_DIR, REFERENCE, OUTPUT_DIR.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_line.cmake)

file(WRITE ${WORK_DIR}/loadout.script "class KSTRIDER.3D
new-game 0
seats 2 0
board 2 0
board 2 0
leave 2 0
cargo 6 load
cargo 6 unload
cargo 6 load
unload-all
unload-all
carry-drone 1
carry-drone none
drone-cargo 0 jettison
")
run_tool(commander-script loadout.script)
expect_line("seats 20 code 842 taken 0: 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255")
expect_line("seats 20 code 842 taken 1: 17 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255 255")
string(FIND "${printed}" "taken 2:" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "a person took a second seat:\n${printed}")
endif()
expect_line("stock 499 loaded 1")
expect_line("stock 500 loaded 0")
expect_line("ALL ITEMS UNLOADED")
expect_line("NO CARGO TO UNLOAD")
# Drone 2 leaves shuttle 2 for shuttle 1 in place of drone 1, then shuttle 1 unloads it.
expect_line("DRONE  2  LOADED")
expect_line("shuttle 0 drone 1 oc 99")
expect_line("DRONE  2  UNLOADED")
string(FIND "${printed}" "shuttle 1 drone" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "drone 2 is still carried by shuttle 2:\n${printed}")
endif()
expect_line("drone 0 state 6 condition 100 place 0 held \"AVAILABLE\"")

# The cargo list of shuttle 1 with a food ration loaded from the stores (the load arrow of its row).
set(out ${WORK_DIR}/loadout-cargo.png)
run_tool(screen loadout-cargo --career KSTRIDER.3D --input "M348:220,L348:220,0,M300:300,0,0" --passes 6
  --png ${out})
expect_line("text 99 29 \"IN STOCK\"")
expect_line("text 215 110 \"FOOD RATIONS\"")
expect_line("text 215 58 \"499\"")
expect_line("text 215 333 \"1\"")
expect_line("text 350 444 \"SC1 CARGO BAY\"")
if(NOT EXISTS ${out})
  message(FATAL_ERROR "no picture:\n${printed}")
endif()
execute_process(COMMAND ${COMPARE} ${REFERENCE} ${out} ${OUTPUT_DIR} 8 200 RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the picture does not match ${REFERENCE}")
endif()
