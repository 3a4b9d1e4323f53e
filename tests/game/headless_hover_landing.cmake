# The capital ship's road down to TarsisPrime and onto its ground, played by keys in the game's own loop:
# the ship, put at rest 60000 units from the planet's centre in Tarsis (where the player flies it from the
# dock), makes its planetfall by itself, is braked by S in pulses and 0 into the hover (the descent's road,
# headless_planet_descent), and from there:
#   - it came in at its flight ceiling, 4500 units over the ground where it arrived, over the middle of
#     the planet's map;
#   - in the hover `,` held leaves the height alone (it is the previous-contact key) and Z held lowers it;
#   - Ctrl+E orders the landing ahead: the ship flies to the point 5000 ahead along its nose (where the
#     landing marker stands) and sets down unhurt over it, its engines stopped by the landing and the
#     autopilot still on;
#   - there F neither lifts nor moves it; Ctrl+A (the helm back), 2 (a speed, which starts the engines)
#     and F held lift it off and climb; from the same ground Ctrl+E alone takes it off.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
prepare_demo_career(${WORK_DIR})
set_game_resolution(${WORK_DIR} 640x480)
execute_process(COMMAND ${TOOL} scenario cmdr_R0000 --set position=60000,0,0 --save WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "no saved game near TarsisPrime was made (status ${status})")
endif()
file(RENAME ${WORK_DIR}/save/player.sav ${WORK_DIR}/start.sav)

# A game restored from SAVE, played by KEYS for FRAMES frames of 20 ms, with the world dumps DUMPS
# (FRAME:FILE;...) and the debug log in debug.log; more environment settings may follow as NAME=VALUE.
function(run_restored save keys frames dumps)
  set(ENV{ORVAX_TEST_RESTORE} ${save})
  set(ENV{ORVAX_TEST_KEYS} "${keys}")
  set(ENV{ORVAX_TEST_FRAME_MS} 20)
  set(ENV{ORVAX_TEST_FRAMES} ${frames})
  set(ENV{ORVAX_TEST_WORLD_DUMP_AT} "${dumps}")
  set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/debug.log)
  set(extra)
  foreach(setting ${ARGN})
    string(REGEX MATCH "^([A-Z_]+)=(.*)$" found "${setting}")
    set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    list(APPEND extra ${CMAKE_MATCH_1})
  endforeach()
  run_orvax_game(${WORK_DIR})
  foreach(name ORVAX_TEST_RESTORE ORVAX_TEST_KEYS ORVAX_TEST_FRAME_MS ORVAX_TEST_FRAMES ORVAX_TEST_WORLD_DUMP_AT
          ORVAX_TEST_DEBUG_LOG ${extra})
    unset(ENV{${name}})
  endforeach()
endfunction()

# The capital ship in the world dump FILE: its position (x y z), its action, its engines and autopilot,
# and its hover state and ground contact, into the caller's `ship_*` variables.
function(read_ship file)
  file(READ ${file} world)
  if(NOT world MATCHES "\n  object 0 \"COMMAND CRAFT\" model KSTRIDER\\.3D [^\n]* pos ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) [^\n]* action ([0-9]+) ")
    message(FATAL_ERROR "no capital ship in ${file}:\n${world}")
  endif()
  set(ship_x ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(ship_y ${CMAKE_MATCH_2} PARENT_SCOPE)
  set(ship_action ${CMAKE_MATCH_4} PARENT_SCOPE)
  string(REGEX REPLACE "\\..*" "" z "${CMAKE_MATCH_3}")
  set(ship_z ${z} PARENT_SCOPE)
  if(NOT world MATCHES "\n  armed [0-9] engines ([0-9]) [^\n]*\n  flight hover ([0-9]) on_ground ([0-9]) "
     OR NOT world MATCHES " autopilot (0x[0-9a-f]+) ")
    message(FATAL_ERROR "no flight state of the player's craft in ${file}:\n${world}")
  endif()
  set(ship_autopilot ${CMAKE_MATCH_1} PARENT_SCOPE)
  string(REGEX MATCH "\n  armed [0-9] engines ([0-9]) [^\n]*\n  flight hover ([0-9]) on_ground ([0-9]) " found "${world}")
  set(ship_engines ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(ship_hover ${CMAKE_MATCH_2} PARENT_SCOPE)
  set(ship_on_ground ${CMAKE_MATCH_3} PARENT_SCOPE)
  set(ship_world "${world}" PARENT_SCOPE)
endfunction()

function(no_ground_strike what)
  file(READ ${WORK_DIR}/debug.log log)
  if(log MATCHES "[0-9]+ unit hit on [^\n]* by Ground collision")
    message(FATAL_ERROR "${what}: ${CMAKE_MATCH_0}")
  endif()
endfunction()

# 1. The planetfall and the brake into the hover. The dump of frame 310 is a few frames after the arrival;
# the commander file of frame 7542 is the hover the other runs start from.
string(REPEAT "31*25,W39," 26 brake_pulses)
run_restored(${WORK_DIR}/start.sav "46,W600,${brake_pulses}11,W5900" 7545 "310:${WORK_DIR}/arrived.txt"
  ORVAX_TEST_SAVE_AT=7542:${WORK_DIR}/hover.sgd)
file(READ ${WORK_DIR}/debug.log log)
if(NOT log MATCHES "\n[^\n]* on planet at:([-0-9.]+),([-0-9.]+),4500\\.0+\n")
  message(FATAL_ERROR "the planetfall did not bring the ship in at its ceiling of 4500:\n${log}")
endif()
read_ship(${WORK_DIR}/arrived.txt)
if(NOT ship_world MATCHES "\nregion 4 TarsisPrime\n  object 0 \"COMMAND CRAFT\" ")
  message(FATAL_ERROR "the ship is not on TarsisPrime at frame 310:\n${ship_world}")
endif()
# Over the map's middle: the arrival point lies 1066.8 to 1369.8 units off its origin on both axes, and the
# ship flew on some 200 units since.
foreach(coordinate ${ship_x} ${ship_y})
  if(coordinate LESS 600 OR coordinate GREATER 1600)
    message(FATAL_ERROR "the ship did not come in over the map's middle: ${ship_x},${ship_y}")
  endif()
endforeach()
# The ground under it, with the terrain window loaded around that point (a start of its own, where no
# saved game of the runs is left to be restored).
file(REMOVE ${WORK_DIR}/save/player.sav)
execute_process(COMMAND ${TOOL} scenario cmdr_R0000 --region TarsisPrime --set position=${ship_x},${ship_y},${ship_z}
    --view 3 --ground ${ship_x},${ship_y}
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE probe)
if(NOT status EQUAL 0 OR NOT probe MATCHES "(^|\n)ground [-0-9.]+,[-0-9.]+ height=([0-9]+)[.0-9]* valid=1 ")
  message(FATAL_ERROR "no ground under the arrival (status ${status}):\n${probe}")
endif()
math(EXPR over "${ship_z} - ${CMAKE_MATCH_2}")
# 4500 over the ground, less the model's floor (about 17) and the few units it sank since the arrival.
if(over LESS 4400 OR over GREATER 4510)
  message(FATAL_ERROR "the ship came in ${over} units over the ground, not at its ceiling of 4500")
endif()
message(STATUS "the planetfall brought the ship in ${over} units over the ground at ${ship_x},${ship_y}")

# 2. In the hover: `,` held for 6 s, then Z held for 6 s.
run_restored(${WORK_DIR}/hover.sgd "46,W50,51*300,W300,44*300,W300" 660
  "50:${WORK_DIR}/hover_0.txt;350:${WORK_DIR}/hover_comma.txt;650:${WORK_DIR}/hover_z.txt")
read_ship(${WORK_DIR}/hover_0.txt)
if(NOT ship_hover EQUAL 1)
  message(FATAL_ERROR "the ship is not in the hover: hover state ${ship_hover}")
endif()
set(z_0 ${ship_z})
read_ship(${WORK_DIR}/hover_comma.txt)
set(z_comma ${ship_z})
read_ship(${WORK_DIR}/hover_z.txt)
set(z_down ${ship_z})
math(EXPR by_comma "${z_0} - ${z_comma}")
math(EXPR by_z "${z_comma} - ${z_down}")
if(by_comma GREATER 5 OR by_comma LESS -5)
  message(FATAL_ERROR "`,` held in the hover moved the ship from ${z_0} to ${z_comma}")
endif()
if(by_z LESS 300)
  message(FATAL_ERROR "Z held in the hover did not lower the ship: from ${z_comma} to ${z_down}")
endif()
message(STATUS "in the hover `,` held left the ship at ${z_comma}, Z held lowered it ${by_z} units")

# 3. Ctrl+E in the hover: the landing ahead, some 3 minutes of flight to the point 5000 ahead along the nose
# (the first column of the ship's rotation, the world dump's `axis`). The point the order gives is where the
# landing steps steer and where the cockpit's landing marker stands (the dump's `landing_point`); the ship
# must set down there, not at the region's origin nor at a point mirrored across its heading.
# A decimal of the dump (three places) in thousandths, into the caller's variable OUT.
function(thousandths value out)
  if(NOT value MATCHES "^(-?)([0-9]+)\\.([0-9][0-9][0-9])$")
    message(FATAL_ERROR "not a number with three places: ${value}")
  endif()
  set(sign ${CMAKE_MATCH_1})
  set(whole ${CMAKE_MATCH_2})
  string(REGEX REPLACE "^0+([0-9])" "\\1" part "${CMAKE_MATCH_3}")
  math(EXPR v "${sign}(${whole} * 1000 + ${part})")
  set(${out} ${v} PARENT_SCOPE)
endfunction()
# The ship's place across the ground and its nose, and the landing point, in thousandths, from FILE into
# the caller's `at_x`, `at_y`, `nose_x`, `nose_y`, `landing_x` and `landing_y`.
function(read_landing file)
  file(READ ${file} world)
  set(n "[-0-9.]+")
  if(NOT world MATCHES "\n  object 0 \"COMMAND CRAFT\" [^\n]* pos (${n}) (${n}) ${n} axis (${n}) (${n}) ${n} "
     OR NOT world MATCHES "\n  flight hover [^\n]* landing_point (${n}) (${n}) ${n}\n")
    message(FATAL_ERROR "no place, nose or landing point of the ship in ${file}:\n${world}")
  endif()
  string(REGEX MATCH "\n  object 0 \"COMMAND CRAFT\" [^\n]* pos (${n}) (${n}) ${n} axis (${n}) (${n}) ${n} " found
    "${world}")
  foreach(pair "1;at_x" "2;at_y" "3;nose_x" "4;nose_y")
    list(GET pair 0 i)
    list(GET pair 1 name)
    thousandths(${CMAKE_MATCH_${i}} v)
    set(${name} ${v} PARENT_SCOPE)
  endforeach()
  string(REGEX MATCH "\n  flight hover [^\n]* landing_point (${n}) (${n}) ${n}\n" found "${world}")
  thousandths(${CMAKE_MATCH_1} v)
  set(landing_x ${v} PARENT_SCOPE)
  thousandths(${CMAKE_MATCH_2} v)
  set(landing_y ${v} PARENT_SCOPE)
endfunction()
# The distance across the ground between (AX, AY) and (BX, BY), in thousandths, in whole units into OUT.
function(ground_distance ax ay bx by out)
  math(EXPR dx "(${ax} - ${bx}) / 1000")
  math(EXPR dy "(${ay} - ${by}) / 1000")
  math(EXPR square "${dx} * ${dx} + ${dy} * ${dy}")
  # The whole square root, by halving [low, high).
  set(low 0)
  set(high 4000000)
  while(1)
    math(EXPR gap "${high} - ${low}")
    if(gap LESS 2)
      break()
    endif()
    math(EXPR middle "(${low} + ${high}) / 2")
    math(EXPR middle_square "${middle} * ${middle}")
    if(middle_square GREATER square)
      set(high ${middle})
    else()
      set(low ${middle})
    endif()
  endwhile()
  set(${out} ${low} PARENT_SCOPE)
endfunction()

run_restored(${WORK_DIR}/hover.sgd "46,W50,418" 10060
  "50:${WORK_DIR}/before_e.txt;60:${WORK_DIR}/ordered.txt;3000:${WORK_DIR}/approach.txt;10050:${WORK_DIR}/landed.txt"
  ORVAX_TEST_SAVE_AT=10050:${WORK_DIR}/landed.sgd)
no_ground_strike("the landing ordered from the hover")
# The point ahead: the hover's place + 5000 x its nose (both in thousandths).
read_landing(${WORK_DIR}/before_e.txt)
math(EXPR ahead_x "${at_x} + 5000 * ${nose_x}")
math(EXPR ahead_y "${at_y} + 5000 * ${nose_y}")
math(EXPR ahead_x_units "${ahead_x} / 1000")
math(EXPR ahead_y_units "${ahead_y} / 1000")
# The order's point, which the marker shows, is that point, from the order on and through the approach.
foreach(file ordered approach)
  read_landing(${WORK_DIR}/${file}.txt)
  ground_distance(${landing_x} ${landing_y} ${ahead_x} ${ahead_y} off)
  if(off GREATER 5)
    message(FATAL_ERROR "the landing point (the marker's) stands ${off} units from the point 5000 ahead "
      "(${ahead_x_units},${ahead_y_units}) in ${file}.txt")
  endif()
endforeach()
read_ship(${WORK_DIR}/landed.txt)
check_capital_ship_whole("${ship_world}" "the landing ordered from the hover")
if(NOT ship_on_ground EQUAL 1 OR NOT ship_action EQUAL 14 OR NOT ship_engines EQUAL 0
   OR NOT ship_autopilot STREQUAL "0x01")
  message(FATAL_ERROR "after the landing: on_ground ${ship_on_ground}, action ${ship_action}, engines "
    "${ship_engines}, autopilot ${ship_autopilot} (expected 1, 14 HALT, 0 and 0x01)")
endif()
# Set down at the point: the landing's last drift, level and under 100 feet over the ground, heads for it
# and ends where the ground first meets the ship (some 60 units short of it on this road, the ground rising
# toward the point); a landing steered elsewhere sets down kilometres away.
read_landing(${WORK_DIR}/landed.txt)
ground_distance(${at_x} ${at_y} ${ahead_x} ${ahead_y} off)
if(off GREATER 100)
  message(FATAL_ERROR "the landing set the ship down at ${ship_x},${ship_y}, ${off} units from the point "
    "5000 ahead (${ahead_x_units},${ahead_y_units})")
endif()
set(z_landed ${ship_z})
message(STATUS "the landing set the ship down unhurt at ${ship_x},${ship_y},${z_landed}, ${off} units from the "
  "point 5000 ahead (${ahead_x_units},${ahead_y_units}), where the landing marker stood")

# 4. On that ground: F held 3 s leaves it there; Ctrl+A, 2 and F held then lift it off into the hover.
run_restored(${WORK_DIR}/landed.sgd "46,W100,33*150,W300,430,W5,3,W5,33*150,W300" 720
  "400:${WORK_DIR}/f_alone.txt;700:${WORK_DIR}/f_helm.txt")
read_ship(${WORK_DIR}/f_alone.txt)
math(EXPR moved "${ship_z} - ${z_landed}")
if(NOT ship_on_ground EQUAL 1 OR moved GREATER 1 OR moved LESS -1)
  message(FATAL_ERROR "F lifted the landed ship with its engines stopped under the autopilot: "
    "height ${z_landed} -> ${ship_z}, on_ground ${ship_on_ground}")
endif()
read_ship(${WORK_DIR}/f_helm.txt)
math(EXPR climbed "${ship_z} - ${z_landed}")
if(climbed LESS 100 OR NOT ship_on_ground EQUAL 0 OR NOT ship_engines EQUAL 1 OR NOT ship_autopilot STREQUAL "0x00")
  message(FATAL_ERROR "Ctrl+A, 2 and F did not lift the landed ship off: height ${z_landed} -> ${ship_z}, "
    "on_ground ${ship_on_ground}, engines ${ship_engines}, autopilot ${ship_autopilot}")
endif()
no_ground_strike("the lift-off by F")
message(STATUS "F alone left the landed ship on the ground; Ctrl+A, 2 and F lifted it ${climbed} units")

# 5. From the same ground Ctrl+E alone starts the engines and takes off under the autopilot.
run_restored(${WORK_DIR}/landed.sgd "46,W100,418" 400 "350:${WORK_DIR}/ctrl_e.txt")
read_ship(${WORK_DIR}/ctrl_e.txt)
math(EXPR climbed "${ship_z} - ${z_landed}")
if(climbed LESS 100 OR NOT ship_engines EQUAL 1 OR NOT ship_autopilot STREQUAL "0x01")
  message(FATAL_ERROR "Ctrl+E did not take the landed ship off: height ${z_landed} -> ${ship_z}, engines "
    "${ship_engines}, autopilot ${ship_autopilot}")
endif()
message(STATUS "Ctrl+E took the landed ship off ${climbed} units under the autopilot")

# 6. The same keys through the player's own input path: the game in a window, real X key presses held
# (the play harness). In the hover `,` held leaves the height alone and Z held lowers it; on the landed
# ground F held leaves the ship where it stands, and Ctrl+A (Control held around A), 2 and F held lift it.
include(${CMAKE_CURRENT_LIST_DIR}/../support/play_window.cmake)
set(ENV{ORVAX_TEST_FRAME_MS} 20)
set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/hover.sgd)
play_in_window(${WORK_DIR} "frame\nkey c\nlog ^Loaded .*player\\.sav\ndump play_0.txt\nkeydown comma\npause 4000\n\
keyup comma\ndump play_comma.txt\nkeydown z\npause 4000\nkeyup z\ndump play_z.txt\n" 640x480)
read_ship(${WORK_DIR}/play_0.txt)
set(z_0 ${ship_z})
read_ship(${WORK_DIR}/play_comma.txt)
set(z_comma ${ship_z})
read_ship(${WORK_DIR}/play_z.txt)
math(EXPR by_comma "${z_0} - ${z_comma}")
math(EXPR by_z "${z_comma} - ${ship_z}")
if(by_comma GREATER 2 OR by_comma LESS -2 OR by_z LESS 20)
  message(FATAL_ERROR "in the window, `,` held moved the hovering ship ${by_comma} units down and Z held ${by_z}")
endif()
message(STATUS "in the window `,` held left the hovering ship at ${z_comma}, Z held lowered it ${by_z} units")

set(ENV{ORVAX_TEST_RESTORE} ${WORK_DIR}/landed.sgd)
# F is held over a hundred frames of the game, however slowly a loaded machine draws them.
string(REPEAT "frame\n" 100 lift_frames)
play_in_window(${WORK_DIR} "frame\nkey c\nlog ^Loaded .*player\\.sav\ndump play_landed.txt\nkeydown f\npause 3000\n\
keyup f\ndump play_f.txt\nkey ctrl+a\nkey 2\nframe\nkeydown f\n${lift_frames}keyup f\ndump play_lift.txt\n" 640x480)
unset(ENV{ORVAX_TEST_FRAME_MS})
unset(ENV{ORVAX_TEST_RESTORE})
read_ship(${WORK_DIR}/play_landed.txt)
set(z_0 ${ship_z})
read_ship(${WORK_DIR}/play_f.txt)
set(z_f ${ship_z})
read_ship(${WORK_DIR}/play_lift.txt)
math(EXPR by_f "${z_f} - ${z_0}")
math(EXPR climbed "${ship_z} - ${z_f}")
if(NOT z_0 EQUAL z_landed OR by_f GREATER 1 OR by_f LESS -1)
  message(FATAL_ERROR "in the window, F held moved the landed ship (at ${z_0}, landed at ${z_landed}) ${by_f} units")
endif()
if(climbed LESS 10 OR NOT ship_engines EQUAL 1 OR NOT ship_autopilot STREQUAL "0x00")
  message(FATAL_ERROR "in the window, Ctrl+A, 2 and F held lifted the landed ship ${climbed} units (engines "
    "${ship_engines}, autopilot ${ship_autopilot})")
endif()
message(STATUS "in the window F held left the landed ship at ${z_f}; Ctrl+A, 2 and F held lifted it ${climbed} units")
