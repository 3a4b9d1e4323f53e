# The instant-action list driven by keys alone. Enter takes the selected row (IA01, drawn in white) and
# flies the interceptor from EARTHZ. Esc held there opens the quit confirmation once and leaves it open
# (the key acts once a press), so the frame limit ends the run with the game never entered. With the cheat
# keys the three raiders are destroyed and the scenario ends.
# Variables: ORVAX, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)

function(fresh_game_dir)
  file(REMOVE_RECURSE ${WORK_DIR})
  file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
  file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
endfunction()

set(log ${WORK_DIR}/debug.log)
set(dump ${WORK_DIR}/world.txt)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${log})
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})

fresh_game_dir()
set(ENV{ORVAX_TEST_KEYS} "23,W10,28*1,0")
set(ENV{ORVAX_TEST_FRAMES} 40)
run_orvax_game(${WORK_DIR})
file(READ ${log} log_text)
if(NOT log_text MATCHES "Entering restart\\(\\)")
  message(FATAL_ERROR "Enter on the instant-action list did not start the game:\n${log_text}")
endif()
file(READ ${dump} world)
if(NOT world MATCHES "\nregion 7 EARTHZ\n(  [^\n]*\n)*  object [0-9]+ \"FC\" model ICMK2\\.3D ")
  message(FATAL_ERROR "the interceptor does not fly in EARTHZ after Enter:\n${world}")
endif()

fresh_game_dir()
set(ENV{ORVAX_TEST_KEYS} "23,W10,1*400")
set(ENV{ORVAX_TEST_FRAMES} 60)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
choose_headless_render_device()
execute_process(COMMAND ${ORVAX} -w1 -n WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "with Esc held on the instant-action list the run did not end at its frame limit: ${status}")
endif()
file(READ ${log} log_text)
if(log_text MATCHES "Entering restart\\(\\)")
  message(FATAL_ERROR "Esc held on the instant-action list started the game:\n${log_text}")
endif()

# With the cheat keys (-opt_cheat) K and Alt+X destroy the three raiders one after another (20 ms a frame:
# the launch camera's 5.5 s are 275 frames): the scenario ends as its script says, with the third, and
# the debug log names each destroyed raider in its "exploded" line, never the headquarters station whose
# script ended the scenario.
fresh_game_dir()
unset(ENV{ORVAX_TEST_WORLD_DUMP})
set(ENV{ORVAX_TEST_KEYS} "23,W10,28*1,W290,37,W5,245,W20,37,W5,245,W20,37,W5,245,W60")
set(ENV{ORVAX_TEST_FRAMES} 500)
run_orvax_game(${WORK_DIR} -w1 -n -opt_cheat)
file(READ ${log} log_text)
string(REGEX MATCHALL "[^\n]* exploded\n" exploded "${log_text}")
string(REGEX MATCHALL "GAM/RAI Gammulan raider exploded\n" raiders "${log_text}")
list(LENGTH raiders raider_count)
if(NOT raider_count EQUAL 3 OR exploded MATCHES "GALCOMHQ")
  message(FATAL_ERROR "the log's exploded lines do not name the three raiders: ${exploded}")
endif()
if(NOT log_text MATCHES "Script action for TER/MIL GALCOMHQ:acm_off\n(.*\n)*Initializing frontend with 17")
  message(FATAL_ERROR "the third raider destroyed did not end the scenario:\n${log_text}")
endif()
message(STATUS "Enter accepts the instant-action row; a held Esc leaves the quit confirmation open; the "
  "scenario ends with its third raider")
