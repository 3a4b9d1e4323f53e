# C at the start menu continues the demo career and starts the demo scenario: the game runs headless on a
# fixed frame time with the debug log and the world dump of the game's end, and the scenario must have
# started and run: the wing events were queued, the lead's user event came a minute of game time on and
# broadcast its text, and the capital ship flies in Tarsis with both of the lead's flags set; the dump
# lists Tarsis's radar contacts and the recent-object tables, and the captain's log holds the orders once.
# Variables: ORVAX, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(log ${WORK_DIR}/debug.log)
set(dump ${WORK_DIR}/world.txt)
set(ENV{ORVAX_TEST_KEYS} 46)
set(ENV{ORVAX_TEST_FRAMES} 250)
set(ENV{ORVAX_TEST_FRAME_MS} 200)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${log})
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
demo_career_game(${WORK_DIR}/game)
run_orvax_game(${WORK_DIR}/game)
file(READ ${log} trace)
foreach(line "Entering restart() @ 'Landing Field'" "Adding AG events"
        "broadcast -34,Empirian flight, passing through Tarsis on our way to Velan.,")
  string(FIND "${trace}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the debug log lacks \"${line}\"")
  endif()
endforeach()
file(READ ${dump} world)
foreach(line "region 1 TARSISZ\n" "  object 2053 \"TARSIS DOCK\" model STATION.3D race 1 caste 0 life -128 visible 1 "
        "  object 0 \"COMMAND CRAFT\" model KSTRIDER.3D " "player slot 0 \"COMMAND CRAFT\" speed "
        "  2054 0x000000c1\n" "\ncontacts TARSISZ 0x" "\n  contact 0 " "\npriority: " "\nordered: "
        "\nobserved: ")
  string(FIND "${world}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the world dump lacks \"${line}\":\n${world}")
  endif()
endforeach()
# The capital ship is still in Tarsis's own list of objects: no planetfall or jump took it elsewhere.
if(NOT world MATCHES "\nregion 1 TARSISZ\n(  object [^\n]*\n)*  object 0 \"COMMAND CRAFT\"")
  message(FATAL_ERROR "the capital ship left Tarsis:\n${world}")
endif()
# The captain's log keeps headquarters' first orders once, from headquarters: the Empirian lead's message
# says where its flight is bound and does not repeat them.
file(STRINGS ${WORK_DIR}/game/save/player.log orders REGEX "Patrol the Tarsis system")
list(LENGTH orders order_lines)
file(STRINGS ${WORK_DIR}/game/save/player.log lead REGEX "passing through Tarsis on our way to Velan")
if(NOT order_lines EQUAL 1 OR NOT lead)
  message(FATAL_ERROR "the captain's log does not keep the orders once and the lead's own message: ${orders}")
endif()
message(STATUS "the demo scenario started and ran")
