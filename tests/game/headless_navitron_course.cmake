# The Navitron's pick taken to a system, as a player does it: the demo career (docked at START in its
# capital ship, whose hyperspace drive is in stock and ready) goes on with C; once the launch is done Alt+N
# opens the Navitron, a click on the system's dot (the button held a few passes) picks it (the map is centred on where the ship is, so
# the dot's place depends on START), Esc goes back to flight, which plots the course to the system's
# region (the place's name with its Z) from the pick; Alt+H orders the jump to the picked point. The
# debug log shows the course's route search, and the world dump the capital ship in the system's region,
# navigating the course found.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR, CAREER (the demo career's commander-script), START (EARTH:
# the career docked at GALCOMHQ instead), CLICK (X:Y of the dot on the 640x480 screen), FROM and TO (the
# regions of the route search), REGION (the world dump's "INDEX NAME" of the region reached); REFERENCE,
# COMPARE and OUTPUT_DIR, when given: the Navitron's picture once the dot is picked, compared. DOCK, when
# given: once the jump is done, the station of that script id is put 300 ahead, '/' takes it as the
# target and Alt+D docks there; F3 on the Logistix the docking shows opens the Navitron, whose picture
# (REFERENCE) is then the one compared.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR}/game)
set(dir ${WORK_DIR}/game)
set_game_resolution(${dir} 640x480)

# The demo career, with a state it does not start with: the hyperspace drive in the stores (item 435) with
# its research done (state 2), and the navigation officer and the research engineer on station with an
# ability of 100 (the officer's pick then always goes where the click is, and the engineer can clear the
# jump). A player comes by the drive as the README's Travel section tells: a station's market may offer
# one on a restock from three days into the campaign, the Tradcom buys it while docked, and the research
# engineer, on station in the research lab, researches it.
file(READ ${CAREER} career)
string(REPLACE "\nsave 0" "\nset stock 435 1\nset research_state 0 2\non-station 4 100\non-station 7 100\nsave 0" career "${career}")
if(START STREQUAL "EARTH")
  string(REGEX REPLACE "\nset start_region [^\n]*" "\nset start_region EARTHZ" career "${career}")
  string(REGEX REPLACE "\nset dock_location [^\n]*" "\nset dock_location GALCOMHQ" career "${career}")
endif()
file(WRITE ${WORK_DIR}/career.txt "${career}")
execute_process(COMMAND ${TOOL} commander-script ${WORK_DIR}/career.txt WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE printed)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "commander-script ended with status ${status}:\n${printed}")
endif()

string(REPEAT "0," 290 wait_launch)
set(keys "46,${wait_launch}249,W40,M${CLICK},W3,H${CLICK}*3,W20,1*3,W30,235,W60")
set(frames 480)
set(shot 338)
unset(ENV{ORVAX_TEST_PUT})
if(DEFINED DOCK)
  # The keys above end at frame 454 and the jump is over by frame 480.
  set(ENV{ORVAX_TEST_PUT} 515:${DOCK}:300,0,0)
  string(APPEND keys ",W66,53,0,232,0,W10,61*3,W10")
  set(frames 555)
  set(shot 550)
endif()
set(ENV{ORVAX_TEST_KEYS} "${keys}")
set(ENV{ORVAX_TEST_FRAMES} ${frames})
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/played.log)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/played.txt)
if(DEFINED REFERENCE)
  set(ENV{ORVAX_TEST_SCREENSHOT} ${shot})
endif()
run_orvax_game(${dir})
if(DEFINED REFERENCE)
  compare_picture(${REFERENCE} ${dir}/SHOTS/PHOTO000.PNG)
endif()

file(READ ${WORK_DIR}/played.log log)
string(FIND "${log}" "CC Searching for route from ${FROM} to ${TO}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the Navitron's pick plotted no course from ${FROM} to ${TO}:\n${log}")
endif()
file(READ ${WORK_DIR}/played.txt world)
if(NOT world MATCHES "\nregion ${REGION}\n(  [^\n]*\n)*  object 0 \"COMMAND CRAFT\" ")
  message(FATAL_ERROR "the capital ship did not jump to ${REGION}:\n${world}")
endif()
# A course found sets the ship navigating (mission 13) along its route; one that is not leaves it as it was.
if(NOT world MATCHES "\n  object 0 \"COMMAND CRAFT\" [^\n]* mission 13 ")
  message(FATAL_ERROR "the course from ${FROM} to ${TO} was not found:\n${world}")
endif()
message(STATUS "course ${FROM} -> ${TO}, the ship in ${REGION}")
