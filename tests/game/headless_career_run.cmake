# A career played headless from the start menu, with the keys and clicks a person would use, then continued
# by a second run. The first run starts without "-n" (both logo videos play) on the sound's loopback device:
# C opens the career screen of a fresh game directory, the first profile row, YES, the character creation
# form (a name, the carrier class, the ship's name, OK) and the Miscon (the demo scenario's row, ACCEPT)
# start the new career aboard its capital ship at headquarters. Before the choice, still docked there, F4
# opens the Tradcom, whose first row's BUY and SELL buy a seeker missile and sell it back, and F5 returns to
# the Miscon. I, N and '.' pick the region's gate, Ctrl+F and Ctrl+A fly the ship through it to Tarsis; K,
# Ctrl+F, Backspace and Enter take on the raiders there, who close in and hit the ship. Then the ship's
# computer: Alt+L the Logistix (its power page, the craft page's deck 3 and a system's repair list), F2 the
# Tactical computer (medibay, launch and loadout pages; on the launch page FC 1's assignment stepped up to
# S.A.D), F3 the Navitron (a click on TARSIS), F7 the Commlink, F8 the configuration screen, Esc twice back to
# flight. Alt+S the tactical display, where the bar's MENU, WAYPOINT, ADD and SETPOS buttons and a click in
# the view give the capital ship a waypoint; Alt+S again. Alt+E leaves the craft: W walks, F flies the
# jetpack, 2 draws the pistol and Enter fires it. Tab twice targets the capital ship and Alt+D takes the
# commander back aboard; '.' four times picks the planet, Shift+9 and Y the planetfall, which brings the ship
# down on TarsisPrime. There S in pulses brakes the ship until it hangs in the air, 0 stops it, and Alt+E
# sets the commander down on the ground: he walks, flies the jetpack, draws the pistol and fires it, and Tab twice and Alt+D take
# him back aboard. Then the HUD's Fighter Control button, FC 1's bay square, LAUNCH and a missile loadout
# send the fighter out (its pilot is aboard from the start; launched before the walk, the fighter changed
# what the later keys met: the walk's keys were lost and Shift+9 readied a craft instead). Alt+G opens the
# save-game screen, where a click on slot 1 and the dialog's yes save the career, which ends the game; Q at
# the start menu quits. The second run types C: the career of profile 0 goes on, its world restored from the
# save (the world dump at its start equals the one the first run wrote when its game ended).
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR, LIST_SLOTS (commander-script that lists the slots).
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/world_dump_compare.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR}/game)
set(dir ${WORK_DIR}/game)
file(REMOVE_RECURSE ${dir}/SHOTS ${dir}/save)
set_game_resolution(${dir} 640x480)

# The keys, step by step (each entry one frame; W<n> waits n frames; S*N holds a key N frames).
# The strategic clock runs while a front-end screen is open, 40 ms a pass (a frame and the loop's pause),
# and the world's draws interleave with the strategic step's: the game has to start at the same point of
# its 12 s period whatever the front end did, or the fight comes out otherwise and the later keys meet
# another world. The Tradcom's 12 passes are therefore taken from the wait for the career screen's rows
# (which take clicks from the first pass on).
string(REPEAT "0," 18 wait_rows)
string(REPEAT "28,W9," 70 volleys)
string(REPEAT "31*25,W39," 26 brake_pulses)
set(steps
  # The career screen, profile row 1 and YES; the form: name, the carrier class through its arrow's pop-up,
  # the ship's name, OK.
  "46,${wait_rows}L160:92,W3,L160:441,W4,TADA,0,L282:210,W2,L330:216,W2,L160:268,0,TVALOR,W3,L420:395,W11"
  # The Tradcom from the Miscon (F4): BUY and SELL on the first row; F5 back to the Miscon.
  "62*3,W3,L433:117,W1,L481:117,W1,63*3,W3"
  # The Miscon: the scenario's row, ACCEPT.
  "L170:85,W13,L90:440,0"
  # The launch camera.
  "W300"
  # The jump to Tarsis: I (the display panel's first page), N (the information panel's map takes the
  # selection), '.' picks the gate, Ctrl+F takes it as the ship's target, Ctrl+A the autopilot flies the
  # ship through it.
  "23,W5,49,W5,52,W5,433,W5,430,W800"
  # The fight: K the nearest raider, Ctrl+F the ship's own target, Backspace arms the guns, volleys of
  # Enter; then the raiders close in.
  "37,W5,433,W5,14,W5,${volleys}W500"
  # Logistix: power page, craft page, deck 3, a system's row.
  "238,W30,L190:440,W40,L80:440,W40,L100:225,W40,L220:225,W40,L400:352,W40"
  # Tactical computer: medibay, launch and loadout pages; on the launch page the up arrow of FC 1's
  # assignment, twice (INTERCEPT to S.A.D).
  "60*3,W40,L247:440,W30,L136:440,W30,L249:82,W10,L249:82,W10,L190:440,W30"
  # Navitron (TARSIS on the map), Commlink, configuration; Esc leaves the configuration for the computer
  # screen it returns to (the Tactical computer) and, let go and pressed again, that screen for flight.
  "61*3,W40,L275:255,W20,65*3,W40,66*3,W40,1*3,W3,1*3,W24"
  # The tactical display: MENU, WAYPOINT, ADD, SETPOS and a point in the view; closed again.
  "231,W50,L30:472,W8,L90:472,W10,L360:472,W8,L470:472,W8,L250:150,W10,231,W20"
  # On foot: the jetpack's charge, walking, flying, the pistol drawn and fired (its rounds spent before the
  # save).
  "218,W250,17*100,W100,33*100,W100,2*3,W100,28*20,W300"
  # Back aboard and the planetfall: Tab twice takes the priority list's first entry, the capital ship, as
  # the target and Alt+D asks it to take the commander aboard; then '.' four times steps the information
  # panel's pick, which follows the features' distances from the ship where the fight left it, to the
  # planet; Shift+9 asks for the planetfall and Y answers; the orbit entry, the descent and the landing
  # follow.
  "15,W5,15,W5,232,W50,52,W5,52,W5,52,W5,52,W5,110,W10,21,W600"
  # On foot on TarsisPrime: the ship comes in at its flight ceiling, too high and too fast to hang in the
  # air. S in short pulses takes its thrust away; it then sinks, its forward speed falling with its height,
  # and about two minutes later it is slow enough to hover and the hover takes the drift out; 0 stops the
  # engines' push, and Alt+E sets the commander down on the ground below; W walks, F flies the jetpack, 2
  # draws the pistol and Enter fires it (its first pull loads a clip); Tab twice and Alt+D take him back
  # aboard.
  "${brake_pulses}11,W5900,218")
set(steps_after_step_out
  "W50,17*50,W50,33*50,W60,2*3,W60,28*60,W100,15,W5,15,W5,232,W30"
  # The fighter's launch from the HUD: Fighter Control lists the bays, FC 1's square opens its menu, LAUNCH
  # and the missile loadout's SEARCH AND DESTROY send it out.
  "L610:297,W10,L576:299,W10,L530:285,W10,L455:207,W40"
  # The save-game screen: slot 1 and the dialog's yes; then Q at the start menu.
  "234,W10,L400:120,W8,L280:265,W20,16")
string(JOIN "," keys ${steps})
# The frame of the step out on TarsisPrime: the keys up to its Alt+E, each entry as many frames as it
# takes (W<n> n, T<text> one a character, any other one).
set(step_out_frame 0)
string(REPLACE "," ";" entries "${keys}")
foreach(entry IN LISTS entries)
  if(entry MATCHES "^W([0-9]+)$")
    math(EXPR step_out_frame "${step_out_frame} + ${CMAKE_MATCH_1}")
  elseif(entry MATCHES "^T(.+)$")
    string(LENGTH "${CMAKE_MATCH_1}" length)
    math(EXPR step_out_frame "${step_out_frame} + ${length}")
  else()
    math(EXPR step_out_frame "${step_out_frame} + 1")
  endif()
endforeach()
string(JOIN "," after ${steps_after_step_out})
string(APPEND keys ",${after}")

set(ENV{ORVAX_TEST_KEYS} "${keys}")
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_FRAMES} 12760)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/played.log)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${WORK_DIR}/played.txt)
# On foot on TarsisPrime, right after the step out below the hovering ship (the Alt+E entry's key is read
# the frame after its own).
math(EXPR step_out_frame "${step_out_frame} + 2")
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} ${step_out_frame}:${WORK_DIR}/on_foot.txt)
set(ENV{ORVAX_TEST_AUDIO_CAPTURE} ${WORK_DIR}/capture.wav)
set(ENV{ORVAX_TEST_SOUND_LOG} ${WORK_DIR}/sound.log)
# OpenAL Soft reports its errors on the error output: the run fails on any.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
choose_headless_render_device()
execute_process(COMMAND ${ORVAX} -w1 WORKING_DIRECTORY ${dir} RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR errors MATCHES "\\(EE\\)")
  message(FATAL_ERROR "the played game ended with status ${status}:\n${errors}")
endif()
# The step out on TarsisPrime: the commander stands still on the ground, not in the air by the hovering
# ship (the ship's centre lies more than its radius above his feet), unhurt.
file(READ ${WORK_DIR}/on_foot.txt on_foot)
if(NOT on_foot MATCHES "\nregion 4 TarsisPrime\n(  [^\n]*\n)*  object 0 \"ADA\" " OR NOT on_foot MATCHES "\nplayer slot 66 \"ADA\" ")
  message(FATAL_ERROR "the commander did not step out on TarsisPrime:\n${on_foot}")
endif()
if(NOT on_foot MATCHES "\nplayer slot 66 \"ADA\" speed 0\\.000 velocity 0\\.000 0\\.000 0\\.000\n  on_foot weightless 0 on_ground 1 pos [-0-9.]+ [-0-9.]+ ([-0-9.]+)\n")
  message(FATAL_ERROR "the commander does not stand on TarsisPrime's ground after the step out:\n${on_foot}")
endif()
set(feet ${CMAKE_MATCH_1})
if(NOT on_foot MATCHES "\n  object 0 \"COMMAND CRAFT\" [^\n]* pos [-0-9.]+ [-0-9.]+ ([-0-9]+)[.0-9]* [^\n]* radius ([0-9]+)")
  message(FATAL_ERROR "no capital ship in the dump of the step out:\n${on_foot}")
endif()
math(EXPR above "${CMAKE_MATCH_1} - ${CMAKE_MATCH_2}")
string(REGEX REPLACE "\\..*" "" feet "${feet}")
if(NOT above GREATER feet)
  message(FATAL_ERROR "the commander stands at height ${feet}, by the ship's hull (its centre less its radius "
    "${above}), not on the ground below it:\n${on_foot}")
endif()
if(NOT on_foot MATCHES "\n  care life 100 ")
  message(FATAL_ERROR "the commander was hurt by the step out on TarsisPrime:\n${on_foot}")
endif()
foreach(name ORVAX_TEST_KEYS ORVAX_TEST_DEBUG_LOG ORVAX_TEST_WORLD_DUMP ORVAX_TEST_WORLD_DUMP_AT ORVAX_TEST_AUDIO_CAPTURE ORVAX_TEST_SOUND_LOG)
  unset(ENV{${name}})
endforeach()

function(expect_texts file what)
  file(READ ${file} text)
  foreach(line IN LISTS ARGN)
    string(FIND "${text}" "${line}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what} lacks \"${line}\":\n${text}")
    endif()
  endforeach()
endfunction()

# The logos, the new career started at its launch base as profile 0, the Logistix entered from flight,
# the tactical display and the step out, the save-game screen ending the game with the profile saved.
expect_texts(${WORK_DIR}/played.log "the debug log"
  "logo1.avi: 16 frames shown, result 0" "logo2.avi: 16 frames shown, result 0"
  "Initializing frontend with 27" "PLAYER CHANGED TO 0" "Entering restart() @ 'GALCOMHQ'"
  "Initializing frontend with 18" "key 231" "key 218" "Initializing frontend with 25"
  "Leaving game_update: result 2" "Player profile 0 saved status(0)")
# The waypoint set from the tactical display; the commander's 75000 credits less the first row's purchase
# plus its sale (695 lost to the station's spread); 50 points of experience for each raider the ship
# destroyed, as the debug log tells them (whether its guns and missiles bring one down turns on the
# fight's course, which any change to the demo's world moves).
file(READ ${WORK_DIR}/played.log log)
string(REGEX MATCHALL "GAM/RAI Gammulan raider destroyed by GCV-VALOR" kills "${log}")
list(LENGTH kills kills)
math(EXPR experience "50 * ${kills}")
expect_texts(${WORK_DIR}/played.txt "the world dump of the played game"
  "\nwaypoints\n  list 0 current 0 reached -1\n    0 action 201 kind 1 position "
  "\ncommander experience ${experience} credits 74305 ")
# The fight: the ship fired at the raiders and they hit it.
expect_texts(${WORK_DIR}/played.log "the debug log of the fight"
  "launched from GCV-VALOR at GAM/RAI Gammulan raider" "unit hit on GCV-VALOR by GAM/RAI Gammulan raider")
file(READ ${WORK_DIR}/played.txt world)
# The capital ship came through the gate to Tarsis and made its planetfall there: asked for and answered,
# the ship saved on TarsisPrime's surface with the commander aboard.
expect_texts(${WORK_DIR}/played.log "the debug log of the planetfall" "question 12 answered yes")
if(NOT world MATCHES "\nregion 4 TarsisPrime\n(  [^\n]*\n)*  object 0 \"COMMAND CRAFT\" model KSTRIDER.3D "
   OR NOT world MATCHES "\nplayer slot 0 \"COMMAND CRAFT\" ")
  message(FATAL_ERROR "the capital ship did not come down on TarsisPrime with the commander aboard:\n${world}")
endif()
# The planetfall set the ship down unhurt: no ground strike, hull and systems whole; the commander stepped
# out under it and stood on TarsisPrime.
if(log MATCHES "unit hit on GCV-VALOR by Ground collision")
  message(FATAL_ERROR "the capital ship struck the ground at the planetfall")
endif()
check_capital_ship_whole("${world}" "the planetfall")
# The fighter launched from the HUD: its menus in the debug log, and FC-1 out over TarsisPrime, launched by
# the capital ship.
expect_texts(${WORK_DIR}/played.log "the debug log of the fighter's launch"
  "menu open \"FC-1 (RAPTOR)\" items 2" "menu open \"MISSILE LOADOUT\" items 10")
if(NOT world MATCHES "\nregion 4 TarsisPrime\n(  [^\n]*\n)*  object [0-9]+ \"FC-1\" model RAPTOR\\.3D [^\n]* launcher \"COMMAND CRAFT\"\n")
  message(FATAL_ERROR "no fighter FC-1 out over TarsisPrime:\n${world}")
endif()
# Slot 1 holds the saved career.
execute_process(COMMAND ${TOOL} commander-script ${LIST_SLOTS} WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE status OUTPUT_VARIABLE slots)
if(NOT status EQUAL 0 OR NOT slots MATCHES "slot 1 \"[^\"]*\" selectable 1")
  message(FATAL_ERROR "slot 1 of profile 0 holds no saved career:\n${slots}")
endif()

# Sound all along: the jetpack on its channel, the pistol drawn and fired twice on foot, a capture of the
# whole run that is not silent.
file(STRINGS ${WORK_DIR}/sound.log sounds)
if(NOT sounds MATCHES "(^|;)[0-9]+ 3 start JETPACK_ON\\.WAV(;|$)")
  message(FATAL_ERROR "no jetpack sound on channel 3: ${sounds}")
endif()
if(NOT sounds MATCHES "(^|;)[0-9]+ [0-9]+ start draw\\.wav;(.*;)?[0-9]+ [0-9]+ start pistol_fire\\.wav;(.*;)?[0-9]+ [0-9]+ start pistol_fire\\.wav(;|$)")
  message(FATAL_ERROR "the pistol was not drawn and fired twice: ${sounds}")
endif()
# On TarsisPrime, after the ship's call on landing (JXV6.WAV): footsteps on the ground, the jetpack, the
# pistol fired twice.
set(on_planet)
set(landed FALSE)
foreach(line IN LISTS sounds)
  if(landed)
    list(APPEND on_planet "${line}")
  elseif(line MATCHES "^[0-9]+ [0-9]+ start JXV6\\.WAV$")
    set(landed TRUE)
  endif()
endforeach()
if(NOT on_planet MATCHES "(^|;)[0-9]+ [0-9]+ start PLAYER_STEP[0-9]+\\.WAV;(.*;)?[0-9]+ 3 start JETPACK_ON\\.WAV;(.*;)?[0-9]+ [0-9]+ start pistol_fire\\.wav;(.*;)?[0-9]+ [0-9]+ start pistol_fire\\.wav(;|$)")
  message(FATAL_ERROR "no footsteps, jetpack or two pistol shots on TarsisPrime: ${on_planet}")
endif()
check_audio_capture(${WORK_DIR}/capture.wav 1000000)

# The second run: C continues profile 0's career; its start restores the saved world.
# First the played career's file, continued as C continues it and saved again with no frame between,
# comes back byte for byte: the restore puts every object, list and reference back as it was saved.
file(COPY_FILE ${dir}/save/player0.sgd ${WORK_DIR}/played.sgd)
execute_process(COMMAND ${TOOL} scenario --profile 0 --save WORKING_DIRECTORY ${dir}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE errors)
file(COPY_FILE ${dir}/save/player0.sgd ${WORK_DIR}/resaved.sgd)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/played.sgd ${WORK_DIR}/resaved.sgd
  RESULT_VARIABLE differ)
if(NOT status EQUAL 0 OR NOT differ EQUAL 0)
  message(FATAL_ERROR "the played career saved again (status ${status}) is not the same file: compare "
    "${WORK_DIR}/played.sgd with resaved.sgd\n${errors}")
endif()
set(ENV{ORVAX_TEST_KEYS} 46)
set(ENV{ORVAX_TEST_FRAMES} 40)
set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/restored.log)
set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/restored.txt)
run_orvax_game(${dir})
unset(ENV{ORVAX_TEST_DEBUG_LOG})
unset(ENV{ORVAX_TEST_START_DUMP})
file(READ ${WORK_DIR}/restored.log log)
if(log MATCHES "refused" OR NOT log MATCHES "Entering restart\\(\\)")
  message(FATAL_ERROR "the saved career did not start again:\n${log}")
endif()
# The restored world equals the played one's end, but for what each frame works out again and the saved
# game does not hold (tests/support/world_dump_compare.cmake).
expect_same_world(${WORK_DIR}/played.txt ${WORK_DIR}/restored.txt "the restored world differs from the saved one")
message(STATUS "the career was played, saved and continued")
