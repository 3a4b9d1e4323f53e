# A saved game on a planet surface restored by C at the start menu (the demo career) and played on: the
# save is made by orvax-tool scenario cmdr_R0000 --region REGION --view 5 --save, so it holds the surface
# objects the view step made and their tags. The game must end with status 0 after FRAMES frames; the
# objects restored with their tags are not made a second time (the world dumps at the start and at the end
# list each of them once, COUNT lines matching OBJECT); PASS, when given, is a step the surface pass must
# have reached; the screenshot at frame SHOT is compared with REFERENCE.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, REFERENCE, OUTPUT_DIR, REGION, PLANET, KEYS,
# FRAMES, SHOT, OBJECT, COUNT, PASS.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
prepare_demo_career(${WORK_DIR})
set_game_resolution(${WORK_DIR} 640x480)
execute_process(COMMAND ${TOOL} scenario cmdr_R0000 --region ${REGION} --view 5 --save WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE dump)
if(NOT status EQUAL 0 OR NOT dump MATCHES "terrain planet=${PLANET} ")
  message(FATAL_ERROR "no saved game on ${REGION}'s surface was made (status ${status})")
endif()
file(RENAME ${WORK_DIR}/save/player.sav ${WORK_DIR}/surface.sav)

set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/surface.sav)
set(ENV{ORVAX_TEST_KEYS} ${KEYS})
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_FRAMES} ${FRAMES})
set(ENV{ORVAX_TEST_SCREENSHOT} ${SHOT})
set(ENV{ORVAX_TEST_SURFACE_PASSES} ${WORK_DIR}/passes.txt)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/start.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/end.txt)
run_orvax_game(${WORK_DIR})
unset(ENV{ORVAX_TEST_RESTORE})
unset(ENV{ORVAX_TEST_SURFACE_PASSES})
unset(ENV{ORVAX_TEST_START_DUMP})
unset(ENV{ORVAX_TEST_WORLD_DUMP})

foreach(when start end)
  file(STRINGS ${WORK_DIR}/${when}.txt lines REGEX "${OBJECT}")
  list(LENGTH lines n)
  if(NOT n EQUAL COUNT)
    message(FATAL_ERROR "the ${when} of the game lists ${n} objects matching ${OBJECT}, not ${COUNT}:\n${lines}")
  endif()
endforeach()
file(READ ${WORK_DIR}/passes.txt passes)
if(PASS AND NOT passes MATCHES "(^|\n)${PASS} [0-9]+\n")
  message(FATAL_ERROR "the surface pass never reached ${PASS}:\n${passes}")
endif()

set(shot ${WORK_DIR}/SHOTS/PHOTO000.PNG)
if(NOT EXISTS ${shot})
  message(FATAL_ERROR "no screenshot at ${shot}")
endif()
compare_picture(${REFERENCE} ${shot})
