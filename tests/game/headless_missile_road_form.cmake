# The missile road by keys in a commander career made through the form, as a player makes it: C in a fresh
# game directory opens the career screen, a click on the first profile row opens the form, a name is typed,
# the second launch region (TARSIS) is picked and OK, the Miscon's row and ACCEPT start the career beside
# Tarsis Dock, where the Tarsis raiders fly. Once the launch camera is over, raider 2059 is put at rest on the
# line of the carrier's nose (a raider a player meets in front of him), K takes it, Ctrl+F makes it the
# ship's own target, Backspace puts the main designation on the first missile group and Space is pressed.
# CASE:
# - reach: the raider 3000 ahead: the designation tracks, then locks, and three presses of Space launch three
#   Analog missiles at the raider, each from the next slot that holds one; three more Backspaces step to the
#   second group, to none and back to the first.
# - far: the raider 9000 ahead, beyond the Analog's 6000: the designation tracks, and three presses of Space
#   launch three missiles without a target (they leave unguided).
# - behind: the raider 3000 behind: the designation never leaves the scan, and twenty presses of Space
#   launch nothing.
# - tab: the raider 3000 ahead, K, P puts it in the priority list (which the career's start filled with the
#   carrier itself), Tab twice gives the next entry, the carrier; a third Tab the raider again.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR, CASE.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR}/game)
set(dir ${WORK_DIR}/game)
file(REMOVE_RECURSE ${dir}/SHOTS ${dir}/save)
set_game_resolution(${dir} 640x480)

# The form: its first row, the name, LAUNCH REGION's arrow (y 160) and its second entry, OK; the Miscon's
# scenario row and ACCEPT, at frame 69. The launch camera ends some 280 frames later.
string(REPEAT "0," 18 wait_rows)
set(form "46,${wait_rows}L160:92,W3,TNEWCMDR,W3,L282:160,W3,L250:201,W3,L420:395,W11,L170:85,W13,L90:440,0")
set(presses 3)
set(frames 600)
if(CASE STREQUAL "reach")
  set(put 3000,0,0)
elseif(CASE STREQUAL "far")
  set(put 9000,0,0)
elseif(CASE STREQUAL "behind")
  set(put -3000,0,0)
  set(presses 20)
elseif(NOT CASE STREQUAL "tab")
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()
string(REPEAT "57,W10," ${presses} space_presses)
set(road "W300,37,W5,433,W5,14,W5,W30,${space_presses}14,W5,14,W5,14,W5")
if(CASE STREQUAL "tab")
  set(put 3000,0,0)
  set(road "W300,37,W5,25,W5,15,W5,15,W5,15,W5")
  set(frames 400)
endif()

set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_FRAMES} ${frames})
set(ENV{ORVAX_TEST_KEYS} "${form},${road}")
set(ENV{ORVAX_TEST_PUT} 370:2059:${put})
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/played.log)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/played.txt)
if(CASE STREQUAL "tab")
  set(ENV{ORVAX_TEST_WORLD_DUMP_AT} "392:${WORK_DIR}/second_tab.txt")
endif()
run_orvax_game(${dir})
file(READ ${WORK_DIR}/played.log log)
file(READ ${WORK_DIR}/played.txt world)
if(NOT log MATCHES "Entering restart\\(\\) @ 'TARSIS DOCK'" OR NOT log MATCHES "designation 0 target GAM/RAI Gammulan raider")
  message(FATAL_ERROR "the form's career did not start beside Tarsis Dock with the raider as the target:\n${log}")
endif()

# The player's launches, a line each.
string(REGEX MATCHALL "[^\n]* missile launched from NONE[^\n]*" launches "${log}")
if(CASE STREQUAL "reach")
  if(NOT log MATCHES "designation 0 state 0 -> 1 [^\n]*\ndesignation 0 state 1 -> 2 ")
    message(FATAL_ERROR "the designation did not track and lock the raider:\n${log}")
  endif()
  set(at_raider "TER/MIL Analog missile launched from NONE at GAM/RAI Gammulan raider")
  if(NOT launches STREQUAL "${at_raider};${at_raider};${at_raider}")
    message(FATAL_ERROR "three presses of Space did not launch three Analogs at the locked raider: ${launches}")
  endif()
  # Analog, Vagrant, none, Analog: a slot of the first group that is still loaded.
  if(NOT world MATCHES "\n  designations [0-9]+:[0-9]:2059 ")
    message(FATAL_ERROR "three Backspaces after the launches did not come back to the first group:\n${world}")
  endif()
elseif(CASE STREQUAL "far")
  set(unguided "TER/MIL Analog missile launched from NONE")
  if(NOT log MATCHES "designation 0 state 0 -> 1 [^\n]*\n([^\n]*\n)*${unguided}\n")
    message(FATAL_ERROR "the raider beyond reach was not tracked before the launch:\n${log}")
  endif()
  if(NOT launches STREQUAL "${unguided};${unguided};${unguided}")
    message(FATAL_ERROR "Space at the tracked raider did not launch three missiles without a target: ${launches}")
  endif()
elseif(CASE STREQUAL "behind")
  if(log MATCHES "designation 0 state 0 -> 1 " OR launches)
    message(FATAL_ERROR "the raider behind the ship was tracked, or a missile left: ${launches}\n${log}")
  endif()
else()
  file(READ ${WORK_DIR}/second_tab.txt second)
  if(NOT second MATCHES "\n  target \"COMMAND CRAFT\" " OR NOT world MATCHES "\n  target 2059 ")
    message(FATAL_ERROR "Tab twice did not give the carrier, or a third Tab the raider:\n${second}\n${world}")
  endif()
endif()
message(STATUS "the missile road of the form's career, ${CASE}: ${launches}")
