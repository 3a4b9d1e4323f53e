# A craft's radio is heard in its own region. A new career made at the start menu (the career screen's first
# profile, the form, the Miscon's demo scenario and ACCEPT) starts at GALCOMHQ in EARTHZ; its scenario's
# Tarsis patrol reports in two game minutes on and the Empirian flight's lead speaks a minute on, both in
# TARSISZ. Two and a half game minutes later the player is still in EARTHZ: neither of them spoke to him
# (the debug log's "broadcast" lines) nor stands in the captain's log, which keeps headquarters' orders.
# The demo career, which starts in TARSISZ, hears the lead (headless_demo_start).
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR}/game)
set(dir ${WORK_DIR}/game)
file(REMOVE_RECURSE ${dir}/SHOTS ${dir}/save)
set_game_resolution(${dir} 640x480)

# The front end's passes are frames whatever their length; in flight 750 frames of 200 ms are two and a
# half minutes of game time.
set(ENV{ORVAX_TEST_FRAME_MS} 200)
set(ENV{ORVAX_TEST_KEYS}
  "${new_career_keys}")
set(ENV{ORVAX_TEST_FRAMES} 920)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/debug.log)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/world.txt)
run_orvax_game(${dir})
foreach(name ORVAX_TEST_KEYS ORVAX_TEST_FRAMES ORVAX_TEST_FRAME_MS ORVAX_TEST_DEBUG_LOG ORVAX_TEST_WORLD_DUMP)
  unset(ENV{${name}})
endforeach()

file(READ ${WORK_DIR}/debug.log trace)
if(NOT trace MATCHES "Entering restart\\(\\) @ 'GALCOMHQ'")
  message(FATAL_ERROR "the new career did not start at GALCOMHQ:\n${trace}")
endif()
file(READ ${WORK_DIR}/world.txt world)
if(NOT world MATCHES "\nplayer slot 0 [^\n]*\n" OR NOT world MATCHES "\nregion 7 EARTHZ\n(  object [^\n]*\n)*  object 0 ")
  message(FATAL_ERROR "the capital ship is not in EARTHZ at the end:\n${world}")
endif()
# Both spoke in their triggers, which ran: the patrol's at the scenario's user event 8, the lead's a minute in.
foreach(line "Tarsis Patrol:flag3" "Empirian lead:flag2")
  string(FIND "${trace}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the trigger that ends with \"${line}\" did not run")
  endif()
endforeach()
string(REGEX MATCH "broadcast [^\n]*" said "${trace}")
if(said)
  message(FATAL_ERROR "a craft in TARSISZ spoke to the player in EARTHZ: ${said}")
endif()
file(STRINGS ${dir}/save/player.log orders REGEX "Patrol the Tarsis system")
if(NOT orders)
  message(FATAL_ERROR "the captain's log lacks headquarters' orders")
endif()
file(STRINGS ${dir}/save/player.log heard REGEX "Tarsis is quiet|passing through Tarsis")
if(heard)
  message(FATAL_ERROR "the captain's log keeps a message spoken in TARSISZ to a player in EARTHZ: ${heard}")
endif()
message(STATUS "TARSISZ's radio was not heard in EARTHZ")
