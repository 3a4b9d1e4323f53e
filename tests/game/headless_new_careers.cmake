# A new career of one kind from the start menu, as a player makes it: C opens the career screen of a fresh
# game directory, a click on the first profile row opens the character creation form, the name is typed,
# the caste and career are chosen by clicks on their arrows and pop-ups (nothing else is changed: the
# asset lists keep their defaults), OK; the Miscon's scenario row and ACCEPT start the career at its base.
# After a while of play Alt+G, slot 1 and the dialog's yes save the career, which ends the game; Q quits.
# The commander's play flies through the Tarsis Gate, where his first orders send him, and goes on until
# the mission chain gives him the next ones (the world dump's chain and the captain's log show them).
# The pilots' first orders are a patrol where they start (round headquarters, over the landing field), the
# space force marine's a shuttle run round headquarters and the marine's the landing field he stands on:
# their chains move on where they start, and the captain's log shows the next orders.
# A second run types C: the career goes on from its saved world (the world dump at its start equals the
# one the first run wrote when its game ended). The marine's second run has the pointer off the window's
# centre when C restores him on foot: his view stays level, as at his career's start, and his comm strip
# shows no MALFUNCTION.
# The commander names his carrier VALOR by a click on ASSET NAME and typing (the profile then holds
# GCV-VALOR); the Tarsis commander types no name for it, so his carrier is called NONE.
# KIND "close" instead closes the window while the form holds a name: no career is made.
# KIND "typing" shows where the form's typing goes as its asset-name field comes and goes: a click on
# ASSET NAME, a pilot's career (no asset-name field: the typing goes back to the name), the commander's
# again (the field, made anew, takes the typing).
# KIND "no_craft" has data whose space force marine is offered an asset the game makes no craft of: OK
# leaves the form open (the error log names the asset), the pilot's career is chosen instead and starts.
# KIND "quit" makes the marine's career and leaves it with Alt+Q before any save: C then starts that
# career again from its scenario.
# KIND "no_name" clicks OK before a name is typed: the form stays open and shows no red line (a picture
# of it then); the name typed after, OK makes the career.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR, KIND (commander, commander_tarsis, efp, sfm, psp, mrn, close,
# quit, typing, no_craft, no_name); COMPARE and OUTPUT_DIR for the marine's picture and the form's.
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
set(first_career "L282:145,W3,L330:156,W3")
set(second_career "L282:145,W3,L330:169,W3")
set(third_career "L282:145,W3,L330:182,W3")
# What a run plays after the launch: the commander's capital ship takes the road of the README's Travel
# section through the Tarsis Gate (I puts the display panel on its target page, N gives the selection
# keys to the information panel's map, '.' picks the gate, Ctrl+F takes it as the ship's target, Ctrl+A
# flies there) and comes out beside Tarsis Dock; a craft flies ahead (W held); the marine walks on
# TarsisPrime (W held).
set(fly_to_gate "23,W5,49,W5,52,W5,433,W5,430,W800")
# On from Tarsis to Velan, round TarsisPrime, which stands between Tarsis Dock and the Velan Gate: '.' three
# times picks the Velan Gate (the map's third feature there, after TarsisPrime and Tarsis Dock), Ctrl+A
# off, Q held turns the ship to the south-west, 9 gives full thrust; some 200 km on, Ctrl+F and Ctrl+A fly
# to the gate with the planet well to one side.
set(round_tarsis_prime "52,W5,52,W5,52,W5,430,W5,16*800,W5,10,W10000,433,W5,430,W10500")
set(fly_ahead "17*200,W100")
set(frames 4000)
if(KIND STREQUAL "commander")
  # The carrier's name: a click on its field (ASSET NAME, row 12), then typing.
  set(choices "L160:266,W3,TVALOR,W3")
  set(asset_name GCV-VALOR)
  # In Tarsis, the first orders' region, the chain moves on while the ship flies round the planet: a minute
  # to report and a minute more, and the second record's orders come (a minute of the clock is a minute of
  # play). Then on to Velan.
  set(play "${fly_to_gate},W300,${round_tarsis_prime}")
  set(frames 24500)
  set(base GALCOMHQ)
  set(player_slot "0 \"COMMAND CRAFT\"")
elseif(KIND STREQUAL "commander_tarsis")
  # The form's second LAUNCH REGION, TARSIS (S): the arrow at y 160 opens the list, with its scroll row
  # above the entries, left of the arrow. No name is typed for the carrier. The capital ship starts beside
  # Tarsis Dock and flies ahead.
  set(choices "L282:160,W3,L250:201,W3")
  set(asset_name NONE)
  set(play ${fly_ahead})
  set(base "TARSIS DOCK")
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
elseif(KIND STREQUAL "mrn" OR KIND STREQUAL "quit")
  # The marine's region and base are the form's first: TarsisPrime and its landing field.
  set(choices ${third_career})
  set(play ${fly_ahead})
  set(base "Landing Field")
  set(player_slot "66 ")
elseif(NOT KIND MATCHES "^(close|typing|no_craft|no_name)$")
  message(FATAL_ERROR "unknown KIND ${KIND}")
endif()

string(REPEAT "0," 18 wait_rows)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/played.log)

# A short run on the form: KEYS for FRAMES frames; the debug log in the caller's `log`.
function(run_form keys frames)
  set(ENV{ORVAX_TEST_KEYS} "${keys}")
  set(ENV{ORVAX_TEST_FRAMES} ${frames})
  run_orvax_game(${dir})
  file(READ ${WORK_DIR}/played.log played)
  set(log "${played}" PARENT_SCOPE)
endfunction()

if(KIND STREQUAL "close")
  # The window closes (the frame limit's close request) while the form is open with a name typed.
  run_form("46,${wait_rows}L160:92,W3,TADA,W10" 60)
  if(NOT log MATCHES "Initializing frontend with 27")
    message(FATAL_ERROR "the career screen was not reached:\n${log}")
  endif()
  if(log MATCHES "PLAYER CHANGED TO" OR EXISTS ${dir}/save/player0.sgd)
    message(FATAL_ERROR "closing the window on the form made a career:\n${log}")
  endif()
  message(STATUS "closing the window cancelled the form")
  return()
endif()

# The profile's value of KEY as the game wrote it into qxconfig.ini, in the caller's `value`.
function(profile_value key)
  execute_process(COMMAND ${TOOL} ini-get qxconfig.ini player ${key} "-" WORKING_DIRECTORY ${dir}
    OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot read ${key} of qxconfig.ini")
  endif()
  string(STRIP "${out}" out)
  set(value "${out}" PARENT_SCOPE)
endfunction()
function(expect_profile key expected)
  profile_value(${key})
  if(NOT value STREQUAL "${expected}")
    message(FATAL_ERROR "the new career's ${key} is \"${value}\", not \"${expected}\"")
  endif()
endfunction()
# OK, the Miscon's scenario row and ACCEPT, whose click leaves the pointer at (90, 440) as play begins.
set(accept "L420:395,W11,L170:85,W13,L90:440,0")

if(KIND MATCHES "^(typing|no_craft|no_name)$")
  set(form "46,${wait_rows}L160:92,W3")
  if(KIND STREQUAL "no_name")
    # OK with the name empty, a picture of the form (frame 32, OK was frame 24), then the name and OK.
    string(APPEND form ",L420:395,W11,TNEW_NONAME,W3")
    set(ENV{ORVAX_TEST_SCREENSHOT} 32)
  elseif(KIND STREQUAL "typing")
    # "NEW " typed into the name; a click on the carrier's field; the pilot's career takes the field away,
    # so "CMDR" joins the name; the commander's career brings the field back, and VALOR goes there.
    string(APPEND form ",TNEW_,W3,L160:266,W3,${second_career},TCMDR,W3,${first_career},TVALOR,W3")
  else()
    # Only the space force marine's asset differs from the demo's: the unarmed transport, with no model.
    file(READ ${CMAKE_CURRENT_LIST_DIR}/../../content/game/data/reslib1.zip/ENTITY.INI entities)
    string(REGEX REPLACE "(NAME { SPACE FORCE MARINE }\n    TYPE { )TRANSPORT" "\\1UNARMED TRANSPORT" changed
      "${entities}")
    if(changed STREQUAL entities)
      message(FATAL_ERROR "no space force marine's asset in ENTITY.INI to change")
    endif()
    file(WRITE ${dir}/data/loose/ENTITY.INI "${changed}")
    execute_process(COMMAND ${TOOL} stamp ${dir}/data/loose/ENTITY.INI OUTPUT_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot stamp the changed ENTITY.INI")
    endif()
    # The space force marine and OK, which is refused; then the elite force pilot and OK.
    string(APPEND form ",TNEW_MARINE,W3,${caste_earthcom},${third_career},L420:395,W11,${second_career}")
  endif()
  file(REMOVE ${dir}/jxpapidebug.log)
  run_form("${form},${accept},W30" 140)
  if(NOT log MATCHES "PLAYER CHANGED TO 0")
    message(FATAL_ERROR "no career was made:\n${log}")
  endif()
  if(KIND STREQUAL "no_name")
    unset(ENV{ORVAX_TEST_SCREENSHOT})
    expect_profile(Name "NEW NONAME")
    # The form's last rows (MISSION ZONE's row 14, from y 295) hold no red line: no pixel of the band
    # under the fields is red.
    set(points "")
    foreach(y 296 298 300)
      foreach(x RANGE 30 290 4)
        list(APPEND points ${x},${y})
      endforeach()
    endforeach()
    execute_process(COMMAND ${COMPARE} --pixels ${dir}/SHOTS/PHOTO000.PNG ${points} OUTPUT_VARIABLE pixels
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "no picture of the form after OK: ${status}")
    endif()
    string(REGEX MATCHALL "\n[0-9]+,[0-9]+ 2[0-9][0-9] [0-9] [0-9]+|\n[0-9]+,[0-9]+ 2[0-9][0-9] [1-9][0-9] [0-9]+" red "\n${pixels}")
    if(red)
      message(FATAL_ERROR "OK without a name drew a red line under the form's fields: ${red}")
    endif()
    message(STATUS "OK without a name left the form open, with no reason line")
    return()
  endif()
  if(KIND STREQUAL "typing")
    expect_profile(Name "NEW CMDR")
    expect_profile(AssetName GCV-VALOR)
    message(STATUS "the typing went to the field whose caret the form showed")
    return()
  endif()
  # The form's check names the asset in the error log, once: the one OK it refused.
  file(READ ${dir}/jxpapidebug.log errors)
  string(REGEX MATCHALL "No craft for the asset Packmule \\(model PACKMULE\\.3D\\)" refused "${errors}")
  list(LENGTH refused refusals)
  if(NOT refusals EQUAL 1)
    message(FATAL_ERROR "OK was not refused once for the asset without a craft:\n${errors}")
  endif()
  expect_profile(Career "ELITE FORCE PILOT")
  expect_profile(AssetClass Raptor)
  message(STATUS "the form refused the asset without a craft and made the pilot's career")
  return()
endif()

string(TOUPPER "NEW_${KIND}" name)
string(REPLACE "COMMANDER_TARSIS" "CMDR" name "${name}")
set(keys "46,${wait_rows}L160:92,W3,T${name},W3")
if(choices)
  string(APPEND keys ",${choices}")
endif()
# The pilot and the marine play on until their chains bring the next orders: a minute or less to the
# first, then a minute to report.
if(KIND MATCHES "^(efp|sfm|psp|mrn)$")
  string(APPEND play ",W6200")
  set(frames 7500)
endif()
string(APPEND keys ",${accept},W300")
if(KIND STREQUAL "quit")
  # Alt+Q and Y leave the game before any save; Q at the start menu ends the process.
  string(APPEND keys ",216,W10,21,W60,16")
  set(frames 800)
else()
  string(APPEND keys ",${play},234,W10,L400:120,W8,L280:265,W20,16")
endif()
set(ENV{ORVAX_TEST_KEYS} "${keys}")
set(ENV{ORVAX_TEST_FRAMES} ${frames})
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/played.txt)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/start.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} +50:${WORK_DIR}/settled.txt)
run_orvax_game(${dir})
unset(ENV{ORVAX_TEST_WORLD_DUMP})
unset(ENV{ORVAX_TEST_START_DUMP})
unset(ENV{ORVAX_TEST_WORLD_DUMP_AT})

file(READ ${WORK_DIR}/played.log log)
# The save-game screen (25) of Alt+G saves the profile; the quit career never reaches it.
set(lines "PLAYER CHANGED TO 0" "Entering restart() @ '${base}'")
if(NOT KIND STREQUAL "quit")
  list(APPEND lines "Initializing frontend with 25" "Player profile 0 saved status(0)")
endif()
foreach(line IN LISTS lines)
  string(FIND "${log}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the debug log lacks \"${line}\":\n${log}")
  endif()
endforeach()
if(log MATCHES "no craft definition|Saved game not written|Cannot locate MZONE")
  message(FATAL_ERROR "the career did not start in its craft at its base:\n${log}")
endif()
if(asset_name)
  expect_profile(AssetName ${asset_name})
endif()

# The marine at his career's start: on the ground of TarsisPrime, within the landing field's cell of the
# map (zone cells 18, 12 of a map 1945600 units from its centre to its edge), with his career's weapon in
# hand; fifty frames on his view is still level although the pointer rested off the window's centre.
# Variables: the dump FILE; sets the caller's `marine` to the marine's line.
function(marine_on_field file)
  file(READ ${file} world)
  if(NOT world MATCHES "\nregion 4 TarsisPrime\n(  [^\n]*\n)*(  object 0 \"NEW [A-Z]+\" model MARINE_INFANTRY\\.3D [^\n]*)")
    message(FATAL_ERROR "the marine is not on foot on TarsisPrime in ${file}:\n${world}")
  endif()
  set(line "${CMAKE_MATCH_2}")
  if(NOT line MATCHES " pos (-?[0-9]+)\\.[0-9]+ (-?[0-9]+)\\.[0-9]+ ")
    message(FATAL_ERROR "no position in ${file}: ${line}")
  endif()
  if(CMAKE_MATCH_1 LESS -716800 OR CMAKE_MATCH_1 GREATER -512000 OR CMAKE_MATCH_2 LESS 1740800
      OR CMAKE_MATCH_2 GREATER 1945600)
    message(FATAL_ERROR "the marine is not at the landing field in ${file}: ${line}")
  endif()
  if(NOT world MATCHES "\nplayer slot 66 [^\n]*\n  on_foot weightless 0 on_ground 1 ")
    message(FATAL_ERROR "the marine does not stand on the ground in ${file}:\n${world}")
  endif()
  set(marine "${line}" PARENT_SCOPE)
endfunction()
# The marine's view is level in a dump: the vertical part of his forward axis is below 0.1.
function(expect_level_view file what)
  file(READ ${file} world)
  if(NOT world MATCHES "\n  object [0-9]+ \"NEW [A-Z]+\" model MARINE_INFANTRY\\.3D [^\n]* axis (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+) ")
    message(FATAL_ERROR "no forward axis of the player in ${file}:\n${world}")
  endif()
  set(axis "${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3}")
  if(NOT CMAKE_MATCH_3 MATCHES "^-?0(\\.0[0-9]*)?$")
    message(FATAL_ERROR "${what}: the view is pitched, forward axis ${axis}")
  endif()
endfunction()

file(READ ${WORK_DIR}/played.txt world)
string(FIND "${world}" "\nplayer slot ${player_slot}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the player is not in slot ${player_slot}:\n${world}")
endif()
if(KIND STREQUAL "commander")
  set(system "2 VELANZ")
else()
  set(system "1 TARSISZ")
endif()
if(KIND MATCHES "^commander" AND NOT world MATCHES "\nregion ${system}\n(  [^\n]*\n)*  object 0 \"COMMAND CRAFT\" model KSTRIDER\\.3D ")
  message(FATAL_ERROR "the commander's capital ship did not come through the gates to ${system}:\n${world}")
endif()

if(KIND STREQUAL "mrn" OR KIND STREQUAL "quit")
  marine_on_field(${WORK_DIR}/start.txt)
  # His base names the field's scene, so he starts on one of its transport pads (there fifty frames on,
  # once the scene's objects are made), not at his zone's centre: a corner of four ground cells, where the
  # field's edge ran under his feet.
  string(REGEX MATCH " pos (-?[0-9]+\\.[0-9]+) (-?[0-9]+\\.[0-9]+) " start_at "${marine}")
  file(READ ${WORK_DIR}/settled.txt settled)
  if(NOT settled MATCHES "\n  object [0-9]+ \"TER/MIL Transport pad [NS]\" [^\n]* pos ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ")
    message(FATAL_ERROR "the marine does not start on a transport pad of the landing field:${start_at}\n${settled}")
  endif()
  if(NOT marine MATCHES " gear [^\n]* weapon [0-9]+ ")
    message(FATAL_ERROR "the marine starts without his weapon in hand: ${marine}")
  endif()
  expect_level_view(${WORK_DIR}/settled.txt "fifty frames after the marine's start")
endif()

# The first orders' goal met, the chain went on to its second record, whose orders headquarters wrote
# into the captain's log after the first ones.
if(KIND STREQUAL "commander")
  set(orders "Patrol the Tarsis system and report to Tarsis Dock\\.;.*Raiders have gone to ground in the Oruna sector\\.;    Take the Oruna Gate and clear the sector of them\\.")
elseif(KIND STREQUAL "efp")
  set(orders "Fly a patrol round GALCOMHQ in the EARTH system and report to headquarters\\.;.*Raiders have gone to ground in the Oruna sector\\.")
elseif(KIND STREQUAL "sfm")
  set(orders "Take your shuttle on a run round GALCOMHQ in the EARTH system and report to headquarters\\.;.*Raiders have gone to ground in the Oruna sector\\.;    Take the Oruna Gate and clear the sector of them\\.")
elseif(KIND STREQUAL "psp")
  set(orders "Fly a patrol over the Landing Field on TarsisPrime and report to the support strip\\.;.*Raiders have gone to ground in the Oruna sector\\.;    Take the Oruna Gate and clear the sector of them\\.")
elseif(KIND STREQUAL "mrn")
  set(orders "Hold the Landing Field on TarsisPrime and report to the garrison\\.;.*Raiders have been seen beyond the Landing Field\\.;    Walk the field's edge and keep them off it\\.")
endif()
if(orders)
  if(NOT world MATCHES "\nchain state [1-3] current 2 ")
    message(FATAL_ERROR "the mission chain did not move on to its second record:\n${world}")
  endif()
  file(STRINGS ${dir}/save/player.log logged REGEX "^    [A-Z]")
  if(NOT logged MATCHES "${orders}")
    message(FATAL_ERROR "the captain's log lacks the second orders after the first: ${logged}")
  endif()
endif()

# The second run: C continues the career from its saved world (the quit career: from its scenario's
# start). The marine's pointer rests off the window's centre as C restores him.
set(ENV{ORVAX_TEST_KEYS} 46)
if(KIND STREQUAL "mrn")
  set(ENV{ORVAX_TEST_KEYS} "M90:440,46")
  # A picture of his view near the run's end, for his comm strip.
  set(ENV{ORVAX_TEST_SCREENSHOT} 70)
endif()
set(ENV{ORVAX_TEST_FRAMES} 80)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/restored.log)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/restored.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} +50:${WORK_DIR}/restored_settled.txt)
run_orvax_game(${dir})
unset(ENV{ORVAX_TEST_START_DUMP})
unset(ENV{ORVAX_TEST_WORLD_DUMP_AT})
file(READ ${WORK_DIR}/restored.log log)
if(KIND STREQUAL "quit")
  if(NOT log MATCHES "Entering restart\\(\\) @ 'Landing Field'" OR log MATCHES "Loaded ")
    message(FATAL_ERROR "the career left with Alt+Q did not start again from its scenario:\n${log}")
  endif()
  marine_on_field(${WORK_DIR}/restored.txt)
  message(STATUS "the marine's career left before its first save started again")
  return()
endif()
if(log MATCHES "refused" OR NOT log MATCHES "GAME LOADED OK|Loaded ")
  message(FATAL_ERROR "the saved career did not start again from its world:\n${log}")
endif()
expect_same_world(${WORK_DIR}/played.txt ${WORK_DIR}/restored.txt "the restored world differs from the saved one")
if(KIND STREQUAL "mrn")
  expect_level_view(${WORK_DIR}/restored_settled.txt "fifty frames after the marine's restore")
  # The comm strip along the top of his view shows the sky behind it as reference/marine_comm_strip.png
  # does, not the red MALFUNCTION of a panel without power: a person on foot draws on no craft's power.
  unset(ENV{ORVAX_TEST_SCREENSHOT})
  compare_screen_part(${CMAKE_CURRENT_LIST_DIR}/reference/marine_comm_strip.png ${dir}/SHOTS/PHOTO000.PNG 0 0 640 14
    matched)
  if(NOT matched)
    message(FATAL_ERROR "the marine's comm strip is not drawn as reference/marine_comm_strip.png shows")
  endif()
endif()
message(STATUS "the ${KIND} career was made, played, saved and continued")
