# The craft and the commander on the demo planet's ground, in the game's own loop: the demo career started
# on TarsisPrime's landing field (orvax-tool scenario --region TarsisPrime --save), restored by C at the
# start menu. The command craft, started on the pad, stays on it for 600 frames of 20 ms. Alt+E (218) then
# sets the commander down beside it, on the ground under him. Neither is hurt by the ground. F lifts the
# craft off the pad. Then the craft hanging over the pad: left there it goes on as it was, its weight
# bearing on it, and so it does once he is back aboard.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
prepare_demo_career(${WORK_DIR})
set_game_resolution(${WORK_DIR} 640x480)
execute_process(COMMAND ${TOOL} scenario cmdr_R0000 --region TarsisPrime --save WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE start)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "no saved game on TarsisPrime's surface was made (status ${status})")
endif()
file(RENAME ${WORK_DIR}/save/player.sav ${WORK_DIR}/surface.sav)
# The start loaded the planet, and counted the load.
if(NOT start MATCHES "\nterrain planet=tarsisprime loads=1 ")
  message(FATAL_ERROR "the start's terrain line is not the planet loaded once:\n${start}")
endif()

# X, Y and Z of the first object line of TEXT whose name and model match NAME.
function(object_position text name out)
  if(NOT text MATCHES "\n  object [0-9]+ ${name} [^\n]* pos ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ")
    message(FATAL_ERROR "no ${name} in\n${text}")
  endif()
  set(${out} ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} PARENT_SCOPE)
endfunction()

set(craft "\"COMMAND CRAFT\" model KSTRIDER\\.3D")
object_position("${start}" "${craft}" pad)
list(GET pad 2 pad_z)

# Heights are compared in hundredths of a unit, as integers.
function(hundredths value out)
  string(REGEX MATCH "^(-?)([0-9]+)\\.?([0-9]?)([0-9]?)" parts "${value}")
  set(sign "${CMAKE_MATCH_1}")
  set(tenths "${CMAKE_MATCH_3}")
  set(hundreds "${CMAKE_MATCH_4}")
  if(tenths STREQUAL "")
    set(tenths 0)
  endif()
  if(hundreds STREQUAL "")
    set(hundreds 0)
  endif()
  math(EXPR n "${sign}(${CMAKE_MATCH_2} * 100 + ${tenths} * 10 + ${hundreds})")
  set(${out} ${n} PARENT_SCOPE)
endfunction()
function(expect_near what value expected limit)
  hundredths(${value} v)
  hundredths(${expected} e)
  hundredths(${limit} l)
  math(EXPR d "${v} - ${e}")
  if(d LESS -${l} OR d GREATER ${l})
    message(FATAL_ERROR "${what} is ${value}, not within ${limit} of ${expected}")
  endif()
endfunction()

# A game restored from the saved game SAVE, played by KEYS for FRAMES frames of 20 ms, with the world
# dumps at frame DUMP_AT (FRAME:FILE) and at its end (END_DUMP) and the debug log in debug.log.
function(run_restored save keys frames dump_at end_dump)
  set(ENV{ORVAX_TEST_RESTORE} ${save})
  set(ENV{ORVAX_TEST_KEYS} "${keys}")
  set(ENV{ORVAX_TEST_FRAME_MS} 20)
  set(ENV{ORVAX_TEST_FRAMES} ${frames})
  set(ENV{ORVAX_TEST_WORLD_DUMP_AT} ${dump_at})
  set(ENV{ORVAX_TEST_WORLD_DUMP} ${end_dump})
  set(ENV{ORVAX_TEST_DEBUG_LOG} ${WORK_DIR}/debug.log)
  run_orvax_game(${WORK_DIR})
  foreach(name ORVAX_TEST_RESTORE ORVAX_TEST_KEYS ORVAX_TEST_FRAME_MS ORVAX_TEST_FRAMES ORVAX_TEST_WORLD_DUMP_AT
          ORVAX_TEST_WORLD_DUMP ORVAX_TEST_DEBUG_LOG)
    unset(ENV{${name}})
  endforeach()
endfunction()

# One run: the world dump at frame 600 has the craft on the pad; Alt+E then, and the commander stands 5 s.
run_restored(${WORK_DIR}/surface.sav "46,W600,218" 860 600:${WORK_DIR}/stay.txt ${WORK_DIR}/out.txt)
file(READ ${WORK_DIR}/debug.log log)
if(log MATCHES "[0-9]+ unit hit on [^\n]* by Ground collision")
  message(FATAL_ERROR "a ground collision: ${CMAKE_MATCH_0}")
endif()

# The start sets the craft's origin at the pad's height; its first frame lifts it by its ground clearance
# (about 17) onto its lowest point, and there it stays.
file(READ ${WORK_DIR}/stay.txt world)
object_position("${world}" "${craft}" at)
list(GET at 2 z)
expect_near("the craft's height at frame 600" ${z} ${pad_z} 20)
set(z_600 ${z})

file(READ ${WORK_DIR}/out.txt world)
if(NOT world MATCHES "\nplayer slot 66 [^\n]*\n  on_foot weightless 0 on_ground 1 pos ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)\n")
  message(FATAL_ERROR "the commander is not on foot on the ground:\n${world}")
endif()
set(x ${CMAKE_MATCH_1})
set(y ${CMAKE_MATCH_2})
set(z ${CMAKE_MATCH_3})
# The ground under him, read once a view step has loaded the terrain window around the start.
execute_process(COMMAND ${TOOL} scenario cmdr_R0000 --region TarsisPrime --view 1 --ground ${x},${y} WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE probe)
if(NOT status EQUAL 0 OR NOT probe MATCHES "(^|\n)ground [-0-9.]+,[-0-9.]+ height=([-0-9.]+) ")
  message(FATAL_ERROR "no ground height under the commander (status ${status}):\n${probe}")
endif()
expect_near("the commander's height" ${z} ${CMAKE_MATCH_2} 2)
# Beside the craft, which has not moved since frame 600: within a few of its radii.
object_position("${world}" "${craft}" ship)
list(GET ship 2 end_z)
expect_near("the craft's height at the end" ${end_z} ${z_600} 0.01)
list(GET ship 0 sx)
list(GET ship 1 sy)
hundredths(${x} hx)
hundredths(${sx} hsx)
hundredths(${y} hy)
hundredths(${sy} hsy)
math(EXPR dx "(${hx} - ${hsx}) / 100")
math(EXPR dy "(${hy} - ${hsy}) / 100")
math(EXPR d2 "${dx} * ${dx} + ${dy} * ${dy}")
if(d2 GREATER 250000)
  message(FATAL_ERROR "the commander stands ${dx},${dy} from the craft")
endif()
message(STATUS "the commander stands at ${x},${y},${z} on the ground beside the craft")

# F lifts the craft standing on the pad off the ground: held (150 frames) it climbs on in the hover.
run_restored(${WORK_DIR}/surface.sav "46,W300,33*150" 600 300:${WORK_DIR}/before_lift.txt ${WORK_DIR}/lifted.txt)
file(READ ${WORK_DIR}/before_lift.txt world)
object_position("${world}" "${craft}" at)
list(GET at 2 z_before)
file(READ ${WORK_DIR}/lifted.txt world)
object_position("${world}" "${craft}" at)
list(GET at 2 z_lifted)
hundredths(${z_before} hb)
hundredths(${z_lifted} hl)
math(EXPR climbed "(${hl} - ${hb}) / 100")
if(climbed LESS 100)
  message(FATAL_ERROR "F did not lift the craft off the pad: from ${z_before} to ${z_lifted}")
endif()
message(STATUS "F lifted the craft from ${z_before} to ${z_lifted}")

# The command craft hanging 500 above the pad and following its waypoints (action 6), as the planetfall
# leaves it over the ground (headless_planet_descent flies the whole planetfall; the save puts the ship
# there at rest, off the ground, instead). Alt+E sets the commander down below it; the capital ship is the
# one craft that is not halted when he leaves it, so it follows its waypoints on and sinks under its
# weight; Tab twice then makes the ship his target and Alt+D takes him aboard, and it goes on the same.
list(GET pad 0 pad_x)
list(GET pad 1 pad_y)
foreach(axis pad_x pad_y pad_z)
  string(REGEX REPLACE "\\..*" "" ${axis} "${${axis}}")
endforeach()
math(EXPR air_z "${pad_z} + 500")
execute_process(COMMAND ${TOOL} scenario cmdr_R0000 --region TarsisPrime --set position=${pad_x},${pad_y},${air_z}
    --set on_ground=0 --set hover_state=0 --set action=6 --save
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "no saved game with the craft over TarsisPrime's pad was made (status ${status})")
endif()
file(RENAME ${WORK_DIR}/save/player.sav ${WORK_DIR}/air.sav)
run_restored(${WORK_DIR}/air.sav "46,W150,218,W60,15,W5,15,W5,232,W20" 262 200:${WORK_DIR}/out_air.txt
  ${WORK_DIR}/aboard.txt)
# In the dump FILE, with the player in SLOT: the craft still follows its waypoints (action 6) and has sunk
# below ABOVE; sets the caller's `height` to its height.
function(expect_sinking file slot above what)
  file(READ ${file} world)
  if(NOT world MATCHES "\nplayer slot ${slot} " OR NOT world MATCHES
      "\n  object 0 ${craft} [^\n]* pos [-0-9.]+ [-0-9.]+ ([-0-9.]+) [^\n]* action ([0-9]+) ")
    message(FATAL_ERROR "${what}: the player is not in slot ${slot} beside the craft:\n${world}")
  endif()
  if(NOT CMAKE_MATCH_2 EQUAL 6)
    message(FATAL_ERROR "${what}: the craft was stopped: action ${CMAKE_MATCH_2}")
  endif()
  if(NOT CMAKE_MATCH_1 LESS above)
    message(FATAL_ERROR "${what}: the craft did not sink: height ${CMAKE_MATCH_1}, before ${above}")
  endif()
  set(height ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
expect_sinking(${WORK_DIR}/out_air.txt 66 ${air_z} "left in the air")
set(height_out ${height})
expect_sinking(${WORK_DIR}/aboard.txt 0 ${height_out} "with the commander aboard again")
message(STATUS "the craft left over the pad sinks under its weight, with him out (${height_out}) and aboard again (${height})")
