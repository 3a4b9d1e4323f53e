# Without a sound device the game says once, on the error output and in its log (jxpapidebug.log), that
# no sound device could be opened and that it plays silent, in those words and nothing more (no library
# error or device name), and plays on. The device is taken away by giving the sound library a
# driver that does not exist.
# Variables: ORVAX, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE ${WORK_DIR}/jxpapidebug.log)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
choose_headless_render_device()
set(ENV{ALSOFT_DRIVERS} no-such-driver)
set(ENV{ORVAX_TEST_FRAMES} 5)
execute_process(COMMAND ${ORVAX} -w1 -n WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the game without a sound device ended with status ${status}:\n${errors}")
endif()
set(line "no sound device could be opened, the game plays silent")
string(REGEX MATCHALL "[^\n]*sound device[^\n]*" said "${errors}")
if(NOT said STREQUAL line)
  message(FATAL_ERROR "the error output does not say once, in plain words, that sound is off:\n${errors}")
endif()
file(STRINGS ${WORK_DIR}/jxpapidebug.log log REGEX "sound device")
if(NOT log STREQUAL line)
  message(FATAL_ERROR "the game's log does not say once, in plain words, that sound is off: ${log}")
endif()
message(STATUS "${said}")
