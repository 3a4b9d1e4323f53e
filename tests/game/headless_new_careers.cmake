# A new career of one kind from the start menu, as a player makes it: C opens the career screen of a fresh
# game directory, a click on the first profile row opens the character creation form, the name is typed,
# the caste and career are chosen by clicks on their arrows and pop-ups (nothing else is changed: the
# asset lists keep their defaults), OK; the Miscon's scenario row and ACCEPT start the career at its base.
# After a while of play Alt+G, slot 1 and the dialog's yes save the career, which ends the game; Q quits.
# The commander's play flies through the Tarsis Gate, where his first orders send him, and goes on until
# the mission chain gives him the next ones (the world dump's chain and the captain's log show them).
# A second run types C: the career goes on from its saved world (the world dump at its start equals the
# one the first run wrote when its game ended).
# KIND "close" instead closes the window while the form holds a name: no career is made.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR, KIND (commander, commander_tarsis, efp, sfm, psp, mrn, close).
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/world_dump_compare.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR}/game)
set(dir ${WORK_DIR}/game)
file(REMOVE_RECURSE ${dir}/SHOTS ${dir}/save)
set_game_resolution(${dir} 640x480)

# The form's arrows stand at x 282; a field's pop-up lists its entries from the arrow down, the first one
# 11 pixels below the arrow's top, one every 13 pixels. CASTE's arrow is at y 130, CAREER's at y 145.
set(caste_insurgent "L282:130,W3,L330:154,W3")
set(caste_earthcom "L282:130,W3,L330:141,W3")
set(second_career "L282:145,W3,L330:169,W3")
set(third_career "L282:145,W3,L330:182,W3")
# What a run plays after the launch: the commander's capital ship flies through the Tarsis Gate (I, N, '.'
# pick the gate, Ctrl+F takes it as the target, Ctrl+A flies there); a craft flies ahead (W held); the
# marine walks on TarsisPrime (W held).
set(fly_to_gate "23,W5,49,W5,52,W5,433,W5,430,W800")
set(fly_ahead "17*200,W100")
set(frames 4000)
if(KIND STREQUAL "commander")
  set(choices "")
  # In Tarsis, the first orders' region, the chain moves on: a minute to report and a minute more, and the
  # second record's orders come (a minute of the clock is a minute of play).
  set(play "${fly_to_gate},W6500")
  set(frames 10000)
  set(base GALCOMHQ)
  set(player_slot "0 \"COMMAND CRAFT\"")
elseif(KIND STREQUAL "commander_tarsis")
  # The form's second LAUNCH REGION, TARSIS (S): the arrow at y 160 opens the list, with its scroll row
  # above the entries, left of the arrow. The capital ship starts beside Tarsis Dock and flies ahead.
  set(choices "L282:160,W3,L250:201,W3")
  set(play ${fly_ahead})
  set(base "Tarsis Dock")
  set(player_slot "0 \"COMMAND CRAFT\"")
elseif(KIND STREQUAL "efp")
  set(choices ${second_career})
  set(play ${fly_ahead})
  set(base GALCOMHQ)
  set(player_slot "1 ")
elseif(KIND STREQUAL "sfm")
  set(choices "${caste_earthcom},${third_career}")
  set(play ${fly_ahead})
  set(base GALCOMHQ)
  set(player_slot "17 ")
elseif(KIND STREQUAL "psp")
  set(choices "${caste_insurgent},${second_career}")
  set(play ${fly_ahead})
  set(base "Landing Field")
  set(player_slot "1 ")
elseif(KIND STREQUAL "mrn")
  # The marine's third region, TarsisPrime: the LAUNCH REGION arrow (y 160) opens a list with a scroll row
  # above its entries, left of the arrow.
  set(choices "${third_career},L282:160,W3,L240:210,W3")
  set(play ${fly_ahead})
  set(base "Landing Field")
  set(player_slot "66 ")
elseif(NOT KIND STREQUAL "close")
  message(FATAL_ERROR "unknown KIND ${KIND}")
endif()

string(REPEAT "0," 18 wait_rows)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/played.log)

if(KIND STREQUAL "close")
  # The window closes (the frame limit's close request) while the form is open with a name typed.
  set(ENV{ORVAX_TEST_KEYS} "46,${wait_rows}L160:92,W3,TADA,W10")
  set(ENV{ORVAX_TEST_FRAMES} 60)
  run_orvax_game(${dir})
  file(READ ${WORK_DIR}/played.log log)
  if(NOT log MATCHES "Initializing frontend with 27")
    message(FATAL_ERROR "the career screen was not reached:\n${log}")
  endif()
  if(log MATCHES "PLAYER CHANGED TO" OR EXISTS ${dir}/save/player0.sgd)
    message(FATAL_ERROR "closing the window on the form made a career:\n${log}")
  endif()
  message(STATUS "closing the window cancelled the form")
  return()
endif()

string(TOUPPER "NEW_${KIND}" name)
string(REPLACE "COMMANDER_TARSIS" "CMDR" name "${name}")
set(keys "46,${wait_rows}L160:92,W3,T${name},W3")
if(choices)
  string(APPEND keys ",${choices}")
endif()
string(APPEND keys ",L420:395,W11,L170:85,W13,L90:440,0,W300,${play},234,W10,L400:120,W8,L280:265,W20,16")
set(ENV{ORVAX_TEST_KEYS} "${keys}")
set(ENV{ORVAX_TEST_FRAMES} ${frames})
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/played.txt)
run_orvax_game(${dir})
unset(ENV{ORVAX_TEST_WORLD_DUMP})

file(READ ${WORK_DIR}/played.log log)
foreach(line "PLAYER CHANGED TO 0" "Entering restart() @ '${base}'" "Initializing frontend with 25"
    "Player profile 0 saved status(0)")
  string(FIND "${log}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the debug log lacks \"${line}\":\n${log}")
  endif()
endforeach()
if(log MATCHES "no craft definition|Saved game not written")
  message(FATAL_ERROR "the career did not start in its craft:\n${log}")
endif()
file(READ ${WORK_DIR}/played.txt world)
string(FIND "${world}" "\nplayer slot ${player_slot}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the player is not in slot ${player_slot}:\n${world}")
endif()
if(KIND MATCHES "^commander" AND NOT world MATCHES "\nregion 1 TARSISZ\n(  [^\n]*\n)*  object 0 \"COMMAND CRAFT\" model KSTRIDER\\.3D ")
  message(FATAL_ERROR "the commander's capital ship did not come through the gate to Tarsis:\n${world}")
endif()

# The commander met his first orders' goal, Tarsis: the chain went on to its second record, whose orders
# headquarters wrote into the captain's log after the first ones.
if(KIND STREQUAL "commander")
  if(NOT world MATCHES "\nchain state 1 current 2 ")
    message(FATAL_ERROR "the mission chain did not move on to its second record:\n${world}")
  endif()
  file(STRINGS ${dir}/save/player.log orders REGEX "^    (Patrol the Tarsis|Raiders have gone|Take the Oruna Gate)")
  if(NOT orders MATCHES "Patrol the Tarsis system and report to Tarsis Dock\\.;.*Raiders have gone to ground in the Oruna sector\\.;    Take the Oruna Gate and clear the sector of them\\.")
    message(FATAL_ERROR "the captain's log lacks the second orders after the first: ${orders}")
  endif()
endif()

if(KIND STREQUAL "mrn" AND NOT world MATCHES "\nregion 4 TarsisPrime\n(  [^\n]*\n)*  object 0 \"NEW MRN\" model MARINE_INFANTRY\\.3D ")
  message(FATAL_ERROR "the marine is not on foot on TarsisPrime:\n${world}")
endif()

# The second run: C continues the career from its saved world.
set(ENV{ORVAX_TEST_KEYS} 46)
set(ENV{ORVAX_TEST_FRAMES} 40)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/restored.log)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/restored.txt)
run_orvax_game(${dir})
unset(ENV{ORVAX_TEST_START_DUMP})
file(READ ${WORK_DIR}/restored.log log)
if(log MATCHES "refused" OR NOT log MATCHES "GAME LOADED OK|Loaded ")
  message(FATAL_ERROR "the saved career did not start again from its world:\n${log}")
endif()
expect_same_world(${WORK_DIR}/played.txt ${WORK_DIR}/restored.txt "the restored world differs from the saved one")
message(STATUS "the ${KIND} career was made, played, saved and continued")
