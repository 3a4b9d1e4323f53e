# A saved game with the commander on foot, armed, in a career the game saves (the demo career but for its
# instant-action mark, written as profile 0 by orvax-tool commander-script): C, the launch's 290 frames,
# Alt+E beside the capital ship, 1 draws the pistol and Enter fires a round from its first clip. The game's
# end writes its saved world (ORVAX_TEST_SAVE) and its world dump; the commander's line there names his
# gear: it reads his kit, plays his gear sounds, holds the pistol, and carries his rounds (loose and
# loaded). orvax-tool scenario --profile 0 then continues the career as C does, with that world restored
# (--restore), and saves it with no frame between; restored from that file and saved again, it writes the
# same bytes, and the restored commander's gear line is the played one's.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
set(dir ${WORK_DIR}/game)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${dir})
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../support/demo_career.txt script)
list(FILTER script EXCLUDE REGEX "^(#|set assignment |set instant_action_kind )")
list(JOIN script "\n" script)
file(WRITE ${WORK_DIR}/career.txt "${script}\n")
execute_process(COMMAND ${TOOL} commander-script ${WORK_DIR}/career.txt WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the career could not be saved (status ${status})")
endif()
string(REPEAT "0," 290 wait_launch)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_KEYS} "46,${wait_launch}218,W100,2*3,W100,28*20,W50")
set(ENV{ORVAX_TEST_FRAMES} 580)
set(ENV{ORVAX_TEST_SAVE} ${WORK_DIR}/foot.sav)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/played.txt)
run_orvax_game(${dir})
unset(ENV{ORVAX_TEST_SAVE})
unset(ENV{ORVAX_TEST_WORLD_DUMP})

# The gear of the commander on foot (the player's object, fleet slot 66) in a world dump, from the stock
# his record reads to his rounds.
function(commander_gear file out)
  file(READ ${file} world)
  if(NOT world MATCHES "\nplayer slot 66 \"([^\"]*)\"")
    message(FATAL_ERROR "the commander is not on foot in ${file}:\n${world}")
  endif()
  string(REGEX MATCH "\n  object [0-9]+ \"${CMAKE_MATCH_1}\"[^\n]* gear ([^\n]*) posture " line "${world}")
  if(NOT line)
    message(FATAL_ERROR "no commander on foot with gear in ${file}:\n${world}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
commander_gear(${WORK_DIR}/played.txt played)
if(NOT played MATCHES "^stock kit sounds 1 weapon 3 rounds ([^ ]*,)?3\\.0=[1-9]")
  message(FATAL_ERROR "the commander on foot does not hold his kit, his sounds and his loaded pistol: ${played}")
endif()

# Continued by the tool from that world and saved; continued again from what it saved and saved again:
# the same bytes, and the commander's gear as he played it.
execute_process(COMMAND ${TOOL} scenario --profile 0 --restore ${WORK_DIR}/foot.sav --save WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE status OUTPUT_FILE ${WORK_DIR}/restored.txt ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the saved game with the commander on foot was not restored (status ${status}):\n${errors}")
endif()
file(COPY_FILE ${dir}/save/player.sav ${WORK_DIR}/first.sav)
execute_process(COMMAND ${TOOL} scenario --profile 0 --restore ${WORK_DIR}/first.sav --save WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE status OUTPUT_FILE ${WORK_DIR}/again.txt ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the world saved by the restore was not restored (status ${status}):\n${errors}")
endif()
file(SHA256 ${WORK_DIR}/first.sav first_file)
file(SHA256 ${dir}/save/player.sav again_file)
if(NOT first_file STREQUAL again_file)
  message(FATAL_ERROR "the restored world saved again is not the same file")
endif()
commander_gear(${WORK_DIR}/restored.txt restored)
if(NOT restored STREQUAL played)
  message(FATAL_ERROR "the restored commander's gear differs:\n  played   ${played}\n  restored ${restored}")
endif()
message(STATUS "the commander on foot came back with his kit, sounds and rounds: ${restored}")
