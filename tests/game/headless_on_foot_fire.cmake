# The commander's own fire on foot: C (the demo career), the launch's 290 frames of 20 ms, Alt+E beside the capital ship,
# then 1 draws the pistol and Enter pulls its trigger; then 7 draws a fragmentation grenade, 7 held for
# three seconds primes it and its release throws it. One run: the world dump just after the shot holds the
# round (SHOTs1r.3D, launched by the commander, who has the fired flag 2) and the commander still level: the
# pointer, in the window's corner where the run leaves it, goes back to the centre on his first frame on
# foot instead of pitching him by its offset. The picture of the frame he fires in shows the pistol held low
# on the right before his eye (slide, sights, trigger guard and grip), the flash at its muzzle and the
# round's tracer running to the sight; a picture taken ten frames before, the pistol held and nothing fired,
# has no flash there. The debug log shows the throw and, once its life runs out, its blast; the effects
# dump at the end has the grenade's smoke, and the hand holds no primed grenade.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, OUTPUT_DIR, REFERENCE_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
demo_career_game(${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS)
set_game_resolution(${WORK_DIR} 640x480)
string(REPEAT "0," 290 wait_launch)
# Frames: 292 Alt+E, 393 the pistol, 484 Ctrl+G (a picture of the pistol held, no shot), 494 Enter held
# for 20 frames (one round: the trigger is not let go).
set(shot_keys "46,${wait_launch}218,W100,2*3,W90,434,W9,28*20")
set(ENV{ORVAX_TEST_FRAME_MS} 20)

# Frames 545 on: the grenade drawn, primed from 646 on while 7 is held, thrown on its release at frame 796
# with some 2000 ms of its fuse left; its life (the fuse and 5000 ms) ends near frame 1150.
set(ENV{ORVAX_TEST_KEYS} "${shot_keys},W50,8*2,W100,8*150")
set(ENV{ORVAX_TEST_FRAMES} 1200)
set(ENV{ORVAX_TEST_SCREENSHOT} 495)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} 500:${WORK_DIR}/shot_world.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/world.txt)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/debug.log)
set(ENV{ORVAX_TEST_EFFECTS_DUMP} ${WORK_DIR}/effects.txt)
# Ctrl+G takes the first picture before ORVAX_TEST_SCREENSHOT's frame: every frame is rasterised.
set(HEADLESS_RENDER gl)
run_orvax_game(${WORK_DIR})
unset(ENV{ORVAX_TEST_SCREENSHOT})
unset(ENV{ORVAX_TEST_WORLD_DUMP_AT})
unset(ENV{ORVAX_TEST_DEBUG_LOG})
unset(ENV{ORVAX_TEST_EFFECTS_DUMP})
unset(ENV{ORVAX_TEST_WORLD_DUMP})

# The shot.
file(READ ${WORK_DIR}/shot_world.txt world)
if(NOT world MATCHES "\n    shot SHOTs1r\\.3D launcher \"Commander Reyes\"\n")
  message(FATAL_ERROR "the commander's shot is not in the world:\n${world}")
endif()
if(NOT world MATCHES "\n  weapon 3 drawn 1 grenade -1 fuse 0 fired 2\n")
  message(FATAL_ERROR "the commander has not fired the pistol:\n${world}")
endif()
if(NOT world MATCHES "\n  object 0 \"Commander Reyes\" [^\n]* axis -?[01]\\.[0-9]+ -?[01]\\.[0-9]+ -?0\\.000 ")
  message(FATAL_ERROR "the commander does not look level after stepping out:\n${world}")
endif()
# The flash, counted on both pictures: the points of a grid every 4 pixels over the 60 x 60 round the
# pistol's muzzle (near 380, 290) that are bright and warm (red at least 120, and 50 above blue). The
# pistol's steel, the sight's green and the sky behind are none of them.
function(warm_points shot out)
  set(points "")
  foreach(y RANGE 260 320 4)
    foreach(x RANGE 355 415 4)
      list(APPEND points ${x},${y})
    endforeach()
  endforeach()
  execute_process(COMMAND ${COMPARE} --pixels ${shot} ${points} OUTPUT_VARIABLE lines RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the pixels of ${shot} could not be read")
  endif()
  string(REGEX MATCHALL "[0-9]+,[0-9]+ [0-9]+ [0-9]+ [0-9]+" entries "${lines}")
  set(count 0)
  foreach(entry IN LISTS entries)
    string(REPLACE " " ";" parts "${entry}")
    list(GET parts 1 red)
    list(GET parts 3 blue)
    math(EXPR warmth "${red} - ${blue}")
    if(red GREATER_EQUAL 120 AND warmth GREATER_EQUAL 50)
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
  set(${out} ${count} PARENT_SCOPE)
endfunction()
warm_points(${WORK_DIR}/SHOTS/PHOTO000.PNG held)
warm_points(${WORK_DIR}/SHOTS/PHOTO001.PNG fired)
if(fired LESS 12)
  message(FATAL_ERROR "no muzzle flash at the pistol on the frame it fires (${fired} warm points)")
endif()
if(NOT held EQUAL 0)
  message(FATAL_ERROR "a flash at the pistol's muzzle with no shot fired (${held} warm points)")
endif()
compare_picture(${REFERENCE_DIR}/on_foot_shot_640x480.png ${WORK_DIR}/SHOTS/PHOTO001.PNG)

# The grenade.
file(READ ${WORK_DIR}/debug.log log)
if(NOT log MATCHES "\nTER/EAR Fragmentation grenade launched from Commander Reyes\n")
  message(FATAL_ERROR "the commander threw no grenade:\n${log}")
endif()
if(NOT log MATCHES "\nTER/EAR Fragmentation grenade creating blast\n")
  message(FATAL_ERROR "the thrown grenade did not explode:\n${log}")
endif()
file(READ ${WORK_DIR}/world.txt world)
if(NOT world MATCHES "\n  weapon 24 drawn 1 grenade -1 fuse 0 ")
  message(FATAL_ERROR "the grenade was not let go:\n${world}")
endif()
file(READ ${WORK_DIR}/effects.txt effects)
if(NOT effects MATCHES "\n  section grenade\\.Smoke\\.explosion read 1\n")
  message(FATAL_ERROR "no grenade smoke:\n${effects}")
endif()
message(STATUS "the commander fired a round and threw a grenade, which exploded")
