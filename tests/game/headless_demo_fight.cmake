cmake_minimum_required(VERSION 3.16)
# The demo scenario played headless as a person would, five minutes of game time at 20 ms a frame: I at the
# start menu, the throttle up, a turn on the held yaw key (Q), the nearest hostile craft selected, held and
# taken as the ship's own target, guns and missiles asked for, the view changed, then the normal quit. The
# world dumps of the start and the end, the debug log and the saved game of the end must show the flight,
# the keys taken, the fight on both sides, the capital ship's rounds, its missile at a locked raider and a
# kill. A second run restores that saved game with its I:
# its world at the start must be the first run's world at the end.
# With REPEAT the two runs are made twice and their saved games and dumps must be byte-identical.
# With SHORT the same path is cut to its first seconds (680 frames): the throttle, a shorter turn and
# volleys of the guns, then the quit, the save and the resumed game; the raiders are still far away, so
# the checks of the fight itself are left to the full run.
# The game draws at 640x480 in a copy of the game directory: the drawing on llvmpipe takes most of the
# time, and a smaller frame takes less.
# Variables: ORVAX, TOOL, GAME_DIR, WORK_DIR; optional REPEAT, SHORT.
# The scenario loads in eight frames; the launch camera then runs 5.5 s, and the keys wait for its end.
set(load_frames 295)

# The keys, one entry a frame: nothing while the scenario loads, the throttle up three steps (keypad +),
# Q held for 19 seconds, which turns the capital ship toward where the raiders come from, the nose raised
# for three seconds (keypad 2), then, while they
# close in, the nearest hostile craft selected (K) and held (\\), taken as the ship's own target (Ctrl+F),
# the main designation put on the first missile type (Backspace), and volleys of
# the guns (Enter; a volley takes the whole weapon charge, which builds up again in about 17 frames). Once
# the raider lead is within a missile's reach the launchers are asked for (Space) every half second for 20
# seconds: the reticle that sweeps the middle of the cockpit view finds the raider and locks it, and the
# first request after the lock launches. Then the view of F2. Near the end the guns fire twice more, so
# that their rounds are still in flight when the world is dumped (a round lives 200 frames).
string(REPEAT "0," ${load_frames} wait_load)
string(REPEAT "0,28," 25 guns)
string(REPEAT "0," 40 recharge)
if(SHORT)
  # Q held for two seconds, the cockpit view, ten volleys, F2, and the last volley 40 frames before the end.
  set(frames 680)
  string(REPEAT "0,28," 10 short_guns)
  string(REPEAT "0," 150 wait_end)
  set(keys "46,${wait_load}78,0,78,0,78,0,16*100,59,0,${short_guns}60,${wait_end}28,${recharge}28")
  set(taken_keys 78 59 28 60)
  set(min_move 1000)
else()
  set(frames 15280)
  # The raiders come in some 20 degrees above the nose, beyond the band the lock reticle sweeps (64 pixels
  # above and below the middle of the view): once the turn is done, the nose comes up on the held pitch
  # key (keypad 2) for three seconds, so that the reticle can find the raider lead within the missile's reach.
  string(REPEAT "0," 950 wait_turn)
  string(REPEAT "0," 1249 wait_raiders)
  string(REPEAT "0," 770 wait_reach)
  string(REPEAT "0," 24 half_second)
  string(REPEAT "57,${half_second}" 40 launchers)
  string(REPEAT "0," 10832 wait_end)
  # No F1 here: the ship's view already is the cockpit, and F1 in the view shown hides the HUD, whose
  # radar step runs the locks and whose reticle scans for them, so no missile would ever lock.
  set(keys "46,${wait_load}78,0,78,0,78,0,16*950,${wait_turn}80*150,${wait_raiders}37,0,43,0,433,0,0,0,14,0,${guns}${wait_reach}${launchers}60,${wait_end}28,${recharge}28")
  set(taken_keys 78 37 43 433 14 28 57 60)
  set(min_move 500000)
endif()

# The game directory's copy, at 640x480, with the demo career saved.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
set(game_copy ${WORK_DIR}/game)
demo_career_game(${game_copy})
set_game_resolution(${game_copy} 640x480)

function(run_game dir keys frames)
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  set(ENV{ORVAX_TEST_KEYS} "${keys}")
  set(ENV{ORVAX_TEST_FRAMES} ${frames})
  set(ENV{ORVAX_TEST_FRAME_MS} 20)
  set(ENV{ORVAX_TEST_DEBUG_LOG} ${dir}/debug.log)
  set(ENV{ORVAX_TEST_START_DUMP} ${dir}/start.txt)
  set(ENV{ORVAX_TEST_WORLD_DUMP} ${dir}/end.txt)
  set(ENV{ORVAX_TEST_SAVE} ${dir}/player.sav)
  set(ENV{ORVAX_TEST_EFFECTS_DUMP} ${dir}/effects.txt)
  set(ENV{SDL_VIDEODRIVER} offscreen)
  set(ENV{SDL_AUDIODRIVER} dummy)
  choose_headless_render_device()
  execute_process(COMMAND ${ORVAX} -w1 -n WORKING_DIRECTORY ${game_copy} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the game in ${dir} ended with status ${status}")
  endif()
  foreach(file debug.log start.txt end.txt player.sav effects.txt)
    if(NOT EXISTS ${dir}/${file})
      message(FATAL_ERROR "the game in ${dir} wrote no ${file}")
    endif()
  endforeach()
endfunction()

# The player's object line of a dump: its position and axis as lists of three numbers.
function(player_pose dump prefix)
  file(READ ${dump} text)
  string(REGEX MATCH "\n  object 0 \"COMMAND CRAFT\"[^\n]* pos ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) axis ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)"
    line "${text}")
  if(NOT line)
    message(FATAL_ERROR "${dump} lists no COMMAND CRAFT")
  endif()
  set(${prefix}_pos ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} PARENT_SCOPE)
  set(${prefix}_axis ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} ${CMAKE_MATCH_6} PARENT_SCOPE)
endfunction()

# Every "pos X Y Z" of the object lines of a dump, in order.
function(dump_positions dump out)
  file(STRINGS ${dump} lines REGEX "^  object ")
  set(result "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^  object ([0-9]+) \"([^\"]*)\".* pos ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) " m "${line}")
    list(APPEND result "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}|${CMAKE_MATCH_4}|${CMAKE_MATCH_5}")
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

function(play_and_check tag)
  set(a ${WORK_DIR}/${tag}-played)
  set(b ${WORK_DIR}/${tag}-resumed)
  run_game(${a} "${keys}" ${frames})

  file(READ ${a}/debug.log log)
  # The ship flew ahead and turned as the keys asked.
  player_pose(${a}/start.txt first)
  player_pose(${a}/end.txt last)
  # Printed with three decimals, the numbers compare as whole thousandths (min_move of them: 500 units in
  # the full run, 1 in the short one).
  set(moved 0)
  foreach(i 0 1 2)
    list(GET first_pos ${i} p0)
    list(GET last_pos ${i} p1)
    string(REPLACE "." "" p0 "${p0}")
    string(REPLACE "." "" p1 "${p1}")
    math(EXPR d "${p1} - ${p0}")
    if(d GREATER ${min_move} OR d LESS -${min_move})
      set(moved 1)
    endif()
  endforeach()
  if(NOT moved)
    message(FATAL_ERROR "the capital ship did not move: ${first_pos} -> ${last_pos}")
  endif()
  if(first_axis STREQUAL last_axis)
    message(FATAL_ERROR "the capital ship did not turn: ${first_axis}")
  endif()
  # Every key reached the key commands.
  file(STRINGS ${a}/debug.log taken REGEX "^key ")
  list(REMOVE_DUPLICATES taken)
  foreach(code ${taken_keys})
    if(NOT "key ${code}" IN_LIST taken)
      message(FATAL_ERROR "the key commands did not take key ${code}: ${taken}")
    endif()
  endforeach()
  # The effects made and live at the end are written.
  file(READ ${a}/effects.txt effects)
  if(NOT effects MATCHES "^effects live [0-9]+ made [1-9]")
    message(FATAL_ERROR "the effects dump of the fight reads: ${effects}")
  endif()
  # Rounds left the capital ship: the last volleys are in flight at the end, or one of them hit.
  file(READ ${a}/end.txt world)
  if(NOT world MATCHES "\n    shot LASERBOLT.3D launcher \"COMMAND CRAFT\"" AND NOT log MATCHES " by VIGILANT\n")
    message(FATAL_ERROR "no round of the capital ship's guns is in flight at the end and none hit")
  endif()
  # The fight itself (the full run only).
  if(NOT SHORT)
    # Hit shields flash: the hit code made a shield effect.
    if(NOT effects MATCHES "\n  Shield made [1-9]")
      message(FATAL_ERROR "no shield effect was made in the fight: ${effects}")
    endif()
    # A break-up drawn in view throws sparks from the explosion's definition.
    if(NOT effects MATCHES "\n  Sparks made [1-9]" OR NOT effects MATCHES "\n  section explosion\\.Sparks\\.")
      message(FATAL_ERROR "no explosion threw sparks in view: ${effects}")
    endif()
    # The main designation locked the raider within the missile's reach and a missile left for it.
    if(NOT log MATCHES "designation 0 state 1 -> 2 " OR NOT log MATCHES "missile launched from VIGILANT at GAM/RAI Gammulan raider\n")
      message(FATAL_ERROR "no missile of the capital ship was launched at a locked raider")
    endif()
    # The raider selected and held is still the target when the game ends, unless it was destroyed.
    string(REGEX MATCH "\n  target ([0-9]+) hold 1 " held "${world}")
    if(NOT held AND NOT log MATCHES "Gammulan raider destroyed")
      message(FATAL_ERROR "no raider was selected and held")
    endif()
    # The raiders went for the capital ship and hit it, the defenders hit the raiders, and a craft was
    # destroyed.
    foreach(pattern "unit hit on VIGILANT by GAM/RAI Gammulan raider" "unit hit on GAM/RAI Gammulan raider by "
            "\n[^\n]* destroyed\n")
      string(REGEX MATCH "${pattern}" found "${log}")
      if(NOT found)
        message(FATAL_ERROR "the debug log of ${a} has no line that matches \"${pattern}\"")
      endif()
    endforeach()
  endif()

  # The resumed game starts where the played one ended.
  set(ENV{ORVAX_TEST_RESTORE} ${a}/player.sav)
  run_game(${b} 46 15)
  unset(ENV{ORVAX_TEST_RESTORE})
  dump_positions(${a}/end.txt ended)
  dump_positions(${b}/start.txt resumed)
  list(LENGTH ended n_ended)
  list(LENGTH resumed n_resumed)
  if(NOT n_ended EQUAL n_resumed)
    message(FATAL_ERROR "the resumed world has ${n_resumed} objects, the played one ended with ${n_ended}")
  endif()
  math(EXPR last "${n_ended} - 1")
  foreach(i RANGE ${last})
    list(GET ended ${i} e)
    list(GET resumed ${i} r)
    string(REPLACE "|" ";" e "${e}")
    string(REPLACE "|" ";" r "${r}")
    list(SUBLIST e 0 2 e_id)
    list(SUBLIST r 0 2 r_id)
    if(NOT e_id STREQUAL r_id)
      message(FATAL_ERROR "object ${i} ended as ${e_id} and resumed as ${r_id}")
    endif()
    foreach(k 2 3 4)
      list(GET e ${k} x0)
      list(GET r ${k} x1)
      # Positions are printed to three decimals: equal within 1e-3 is equal text up to one last digit.
      string(REPLACE "." "" i0 "${x0}")
      string(REPLACE "." "" i1 "${x1}")
      math(EXPR diff "${i1} - ${i0}")
      if(diff GREATER 1 OR diff LESS -1)
        message(FATAL_ERROR "object ${e_id} ended at ${x0} and resumed at ${x1}")
      endif()
    endforeach()
  endforeach()
endfunction()

play_and_check(first)
if(REPEAT)
  play_and_check(second)
  foreach(file played/player.sav played/end.txt played/start.txt resumed/start.txt resumed/end.txt resumed/player.sav)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/first-${file} ${WORK_DIR}/second-${file}
      RESULT_VARIABLE differ)
    if(differ)
      message(FATAL_ERROR "two runs with the same keys wrote different ${file}")
    endif()
  endforeach()
endif()
message(STATUS "the demo fight played, saved and resumed")
