# The commander's sight on foot on the demo planet's ground, in the game's own loop with real keys and
# mouse: the demo career started on TarsisPrime's landing field (orvax-tool scenario --region TarsisPrime
# --save), restored by C at the start menu, 20 ms frames. Alt+E sets him down beside the command craft.
# - Tab twice makes the craft his target and Ctrl+P designates it: its designation counts down from
#   300000 ms.
# - The middle button held with the pointer a quarter of the screen left of the centre looks around: the
#   view turns about 45 degrees left (a 16-bit heading 8191 lower: headings grow toward the right, the
#   second axis) while the body keeps its heading, and
#   the view comes back once the button is let go.
# - 4 puts the DIE headgear on (mode 1: its mask with the HUD's panels, pictured), 4 twice more steps it to
#   modes 2 and 3; mode 3 is the night view, the terrain's day clock held at 0.
# - [ takes the DIE headgear off, [ again draws the TDU (the commander's gear profile carries one);
#   the pointer a quarter turn right faces the craft, which comes under the aim, and Enter arms the TDU on
#   it: its designation starts again from 300000 ms.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, OUTPUT_DIR, REFERENCE_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
prepare_demo_career(${WORK_DIR})
set_game_resolution(${WORK_DIR} 640x480)
save_surface_game(${WORK_DIR})

# Frames: 62 Alt+E; 103 and 109 Tab, 115 Ctrl+P; 130 to 169 the middle button held left of the centre;
# 196 the DIE on, 247 mode 2, 278 mode 3; 321 [ (the DIE off), 330 the quarter turn, 377 [ (the TDU
# drawn), 468 Enter once the aim has held the craft half a second.
set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/surface.sav)
set(ENV{ORVAX_TEST_KEYS}
  "46,W60,218,W40,15,W5,15,W5,425,W80,5*2,W50,5*2,W30,5*2,W42,26*2,W55,26*2,W90,28*2,W30")
set(ENV{ORVAX_TEST_MOUSE} "1:320,240,0;130:160,240,4;170:320,240,0;330:560,240,0;331:320,240,0")
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_FRAMES} 500)
set(ENV{ORVAX_TEST_SCREENSHOT} 240)
set(dumps 125 165 195 245 318 466 498)
set(at "")
foreach(frame IN LISTS dumps)
  list(APPEND at ${frame}:${WORK_DIR}/at${frame}.txt)
endforeach()
list(JOIN at ";" at)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} "${at}")
run_orvax_game(${WORK_DIR})

# The on-foot player's DIE line of the dump at FRAME: sets die, mode, clock, heading, aim and lock, the
# body's axis and the craft's designation.
function(sight_line frame)
  file(READ ${WORK_DIR}/at${frame}.txt world)
  if(NOT world MATCHES "\nplayer slot 66 [^\n]*\n  on_foot weightless 0 on_ground 1 ")
    message(FATAL_ERROR "frame ${frame}: the commander is not on foot on the ground:\n${world}")
  endif()
  if(NOT world MATCHES
      "\n  die ([01]) mode ([0-9]+) day_clock (-?[0-9]+) view heading ([0-9]+) pitch -?[0-9]+ aim ([^\n]*) lock ([0-9]+)\n")
    message(FATAL_ERROR "frame ${frame}: no DIE line:\n${world}")
  endif()
  set(die ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(mode ${CMAKE_MATCH_2} PARENT_SCOPE)
  set(clock ${CMAKE_MATCH_3} PARENT_SCOPE)
  set(heading ${CMAKE_MATCH_4} PARENT_SCOPE)
  set(aim "${CMAKE_MATCH_5}" PARENT_SCOPE)
  set(lock ${CMAKE_MATCH_6} PARENT_SCOPE)
  string(REGEX MATCH "\n  object [0-9]+ \"Commander [^\n]* axis ([-0-9.]+ [-0-9.]+) " body "${world}")
  set(body "${CMAKE_MATCH_1}" PARENT_SCOPE)
  if(world MATCHES "\n  object 0 \"COMMAND CRAFT\"[^\n]* designation ([0-9]+)")
    set(designation ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(designation 0 PARENT_SCOPE)
  endif()
endfunction()

# Ctrl+P at frame 115: 300000 ms less the frames since.
sight_line(125)
set(before ${heading})
set(body_before "${body}")
if(NOT die EQUAL 0 OR designation LESS 299000 OR designation GREATER 300000)
  message(FATAL_ERROR "after Ctrl+P: DIE ${die}, the craft's designation ${designation}")
endif()

# Free look: the view heading turns left by some 8191 (the pointer's offset, a quarter of the screen, is
# half of the 32767 of the screen's width), the body does not turn.
sight_line(165)
math(EXPR turn "(${before} - ${heading} + 65536) % 65536")
if(turn LESS 7500 OR turn GREATER 8900 OR NOT body STREQUAL body_before)
  message(FATAL_ERROR "free look: the view turned ${turn} (heading ${before} to ${heading}), body ${body_before} to ${body}")
endif()
sight_line(195)
math(EXPR back "(${heading} - ${before} + 65536) % 65536")
if(back GREATER 20 AND back LESS 65516)
  message(FATAL_ERROR "the view did not come back after free look: heading ${before} to ${heading}")
endif()
set(day_clock ${clock})

# The DIE headgear on, mode 1, pictured with its mask and panels.
sight_line(245)
if(NOT die EQUAL 1 OR NOT mode EQUAL 1)
  message(FATAL_ERROR "4 did not put the DIE headgear on: die ${die} mode ${mode}")
endif()
compare_picture(${REFERENCE_DIR}/foot_die_mask_640x480.png ${WORK_DIR}/SHOTS/PHOTO000.PNG)

# Mode 3, the night view.
sight_line(318)
if(NOT die EQUAL 1 OR NOT mode EQUAL 3 OR NOT clock EQUAL 0 OR day_clock EQUAL 0)
  message(FATAL_ERROR "4 twice more: die ${die} mode ${mode}, day clock ${clock} (before ${day_clock})")
endif()

# Still designated: Ctrl+P's countdown runs on.
if(NOT designation EQUAL 295940)
  message(FATAL_ERROR "the craft's designation at frame 318: ${designation}, not 300000 less 203 frames")
endif()
# The TDU in hand, the DIE off, the craft under the aim and locked (the aim is taken once the TDU is
# drawn, and locks half a second later: Enter before that arms nothing).
sight_line(466)
file(READ ${WORK_DIR}/at466.txt world)
if(NOT world MATCHES "\n  weapon 32 drawn 1 " OR NOT die EQUAL 0 OR NOT aim STREQUAL "\"COMMAND CRAFT\"" OR NOT lock EQUAL 0)
  message(FATAL_ERROR "[ twice and the turn: DIE ${die}, aim ${aim} lock ${lock}, not the TDU drawn on the craft:\n${world}")
endif()
# Enter arms the TDU on the craft: its designation starts again (Ctrl+P's alone would be 292340 by now).
sight_line(498)
if(designation LESS 299000 OR designation GREATER 300000)
  message(FATAL_ERROR "the TDU did not designate the craft: its designation at frame 498 is ${designation}")
endif()
message(STATUS "free look turned the view ${turn}; DIE modes 1 and 3 (day clock ${day_clock} to 0); designation after the TDU ${designation}")
