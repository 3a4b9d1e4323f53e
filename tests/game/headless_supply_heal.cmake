# The commander heals himself at the landing field's supply platform, in the game's own loop. The demo
# career with the commander wounded (life 60, as a fight aboard leaves him) starts on TarsisPrime's landing
# field (orvax-tool scenario --region TarsisPrime --save), restored by C at the start menu; frames of 100 ms.
# With the mouse at the window's centre, Alt+E sets him down beside the command craft. Two mouse moves of
# a quarter turn each turn him round; Shift+W runs him past the craft's stern; a mouse move turns him
# towards the platform and Shift+W runs him up to it, where he stops, the platform before him. The use
# key (/) asks "USE SUPPLY STATION (Y/N)", Y opens its menu in the middle of the screen (ACTION ?, LEAVE,
# MEDICAL, WEAPONS, REPAIR), a click on MEDICAL starts the treatment; the open menu holds the world still
# while the treatment runs, and a click on LEAVE once it is over closes the menu.
# The world dump in the middle of the treatment has his life at the target of the last surgery stage begun,
# at the game time since the choice; the one at the end has him at life 100 and fatigue 0, the treatment
# over and the platform's five-minute wait, started with the treatment, counting down only since the world
# moves again after it. The sound log has the treatment's stage sounds the stages' lengths apart and its
# closing message 32400 ms after its start.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
file(READ ${demo_career_script} career)
string(REPLACE "\nsave 0" "\ninjure 0 40\nsave 0" career "${career}")
file(WRITE ${WORK_DIR}/wounded_career.txt "${career}")
execute_process(COMMAND ${TOOL} commander-script wounded_career.txt WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE made)
if(NOT status EQUAL 0 OR NOT made MATCHES "\nperson 0 [^\n]* life 60 fatigue 0 ")
  message(FATAL_ERROR "the wounded career could not be saved (status ${status}):\n${made}")
endif()
set_game_resolution(${WORK_DIR} 640x480)
save_surface_game(${WORK_DIR})

# Frames: 62 Alt+E; 83 and 84 the turn; 91 to 313 the run past the craft; 323 the turn to the platform;
# 330 to 744 the run up to it; 762 the use key, 768 Y; 779 the click on MEDICAL (taken in frame 780); the
# treatment's 32400 ms end near frame 1104; 1115 the click on LEAVE.
set(keys "46,W59,M320:240,218,W20,M80:240,M80:240,M320:240,W5,42*222,17*222,W230,M68:240,M320:240,W5")
set(keys "${keys},42*414,17*414,W430,53,W5,21,W10,L320:240,W335,L320:227")
set(chosen 780)
set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/surface.sav)
set(ENV{ORVAX_TEST_KEYS} "${keys}")
set(ENV{ORVAX_TEST_FRAME_MS} 100)
set(ENV{ORVAX_TEST_FRAMES} 1165)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} 950:${WORK_DIR}/middle.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/end.txt)
set(ENV{ORVAX_TEST_SOUND_LOG} ${WORK_DIR}/sound.log)
set(ENV{ORVAX_TEST_AUDIO_CAPTURE} ${WORK_DIR}/capture.wav)
run_orvax_game(${WORK_DIR})
# The same start, stopped at frame 720 on the run up to the platform, for his fatigue.
unset(ENV{ORVAX_TEST_WORLD_DUMP_AT})
unset(ENV{ORVAX_TEST_SOUND_LOG})
unset(ENV{ORVAX_TEST_AUDIO_CAPTURE})
set(ENV{ORVAX_TEST_FRAMES} 720)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/running.txt)
run_orvax_game(${WORK_DIR})
foreach(name ORVAX_TEST_RESTORE ORVAX_TEST_KEYS ORVAX_TEST_FRAME_MS ORVAX_TEST_FRAMES ORVAX_TEST_WORLD_DUMP_AT
        ORVAX_TEST_WORLD_DUMP ORVAX_TEST_SOUND_LOG ORVAX_TEST_AUDIO_CAPTURE)
  unset(ENV{${name}})
endforeach()

# The player's lines of a dump: the treatment's kind and time, life, fatigue and the platform's wait.
function(care_state file)
  file(READ ${file} world)
  if(NOT world MATCHES "\nplayer slot 66 [^\n]*\n  on_foot weightless 0 on_ground 1 [^\n]*\n  self_care kind ([0-9]+) ms ([0-9]+) [^\n]*\n  weapon [^\n]*\n  care life ([0-9]+) fatigue ([0-9]+) supply_wait ([0-9]+)\n")
    message(FATAL_ERROR "the commander is not on foot on the ground in ${file}:\n${world}")
  endif()
  set(kind ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(ms ${CMAKE_MATCH_2} PARENT_SCOPE)
  set(life ${CMAKE_MATCH_3} PARENT_SCOPE)
  set(fatigue ${CMAKE_MATCH_4} PARENT_SCOPE)
  set(wait ${CMAKE_MATCH_5} PARENT_SCOPE)
  if(NOT world MATCHES "\n  target \"TER/MIL Supply platform\" ")
    message(FATAL_ERROR "the supply platform is not the commander's target in ${file}:\n${world}")
  endif()
endfunction()

# Running wears him out: the commander (an officer, role factor 70) at life 60 running ahead (stance 10,
# direction 50, nothing in hand) adds 100 x 60 x 10000 / (70 x 60) = 14285 a frame, and every 1058823
# raise his fatigue by one. His own person's minute step clears his fatigue once a game minute; it came
# round near frame 141, before his first point, and comes again near frame 741. By frame 720 he has run
# some 610 frames (91 to 313 and 330 on), 8 points' worth.
file(READ ${WORK_DIR}/running.txt running)
if(NOT running MATCHES "\n  care life 60 fatigue 8 supply_wait 0\n")
  message(FATAL_ERROR "the run did not tire him by 8:\n${running}")
endif()

# In the middle: the heal has run for the game time since the choice (its clock starts at 1), the world
# held still by the menu, and his life is the target of the last surgery stage begun (start in ms, life).
care_state(${WORK_DIR}/middle.txt)
math(EXPR running "(950 - ${chosen}) * 100 + 1")
if(NOT kind EQUAL 0 OR NOT ms EQUAL running OR NOT wait EQUAL 300000)
  message(FATAL_ERROR "the heal is not ${running} ms on: kind ${kind} ms ${ms} wait ${wait}")
endif()
set(expected_life 60)
foreach(stage 15600:65 16100:70 16600:75 17600:80 18100:85 23100:95 23600:99 24600:100)
  string(REPLACE ":" ";" stage ${stage})
  list(GET stage 0 start)
  list(GET stage 1 target)
  if(start LESS ms)
    set(expected_life ${target})
  endif()
endforeach()
if(NOT life EQUAL expected_life)
  message(FATAL_ERROR "${ms} ms into the heal his life is ${life}, not ${expected_life}")
endif()
set(middle "ms ${ms} life ${life} fatigue ${fatigue}")

# At the end: healed, the treatment over, the wait counting down in whole frames since after the treatment.
care_state(${WORK_DIR}/end.txt)
math(EXPR waited "300000 - ${wait}")
math(EXPR frames_waited "${waited} / 100")
math(EXPR whole "${waited} % 100")
math(EXPR after_treatment "1165 - ${chosen} - 324")
if(NOT ms EQUAL 0 OR NOT life EQUAL 100 OR NOT fatigue EQUAL 0 OR NOT whole EQUAL 0 OR frames_waited LESS 1
   OR frames_waited GREATER after_treatment)
  message(FATAL_ERROR "not healed at the end: ms ${ms} life ${life} fatigue ${fatigue} wait ${wait}")
endif()

# The stage sounds, by frame: the first (500 ms in), the first cut (10600), the boosters' end (29400), and
# the beep of the closing message once the treatment's 32400 ms are over (the last BEEP01).
file(STRINGS ${WORK_DIR}/sound.log sounds)
set(closing "")
foreach(line IN LISTS sounds)
  if(line MATCHES "^([0-9]+) [0-9]+ start BEEP01\\.WAV$")
    set(closing ${CMAKE_MATCH_1})
  endif()
endforeach()
foreach(pair first:WEAPON_ZOOM_IN cut:KNIFEMISS done:WCHARGE_END)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 sound)
  set(${name} "")
  foreach(line IN LISTS sounds)
    if(line MATCHES "^([0-9]+) [0-9]+ start ${sound}\\.WAV$")
      set(${name} ${CMAKE_MATCH_1})
      break()
    endif()
  endforeach()
  if(NOT ${name})
    message(FATAL_ERROR "no ${sound}.WAV in the sound log:\n${sounds}")
  endif()
endforeach()
math(EXPR to_cut "(${cut} - ${first}) * 100")
math(EXPR to_done "(${done} - ${first}) * 100")
if(NOT to_cut EQUAL 10100 OR NOT to_done EQUAL 28900)
  message(FATAL_ERROR "the stage sounds are ${to_cut} and ${to_done} ms after the first, not 10100 and 28900")
endif()
# The treatment's clock starts at 1 ms, so the frame that passes 32400 ms ends it.
math(EXPR to_closing "(${closing} - ${first}) * 100 + 500")
if(NOT closing OR to_closing LESS 32400 OR to_closing GREATER 32500)
  message(FATAL_ERROR "the closing message came ${to_closing} ms after the treatment began, not 32400")
endif()
message(STATUS "healed at the supply platform: in the middle ${middle}; closing message after ${to_closing} ms; "
               "at the end life 100, wait ${wait}")
