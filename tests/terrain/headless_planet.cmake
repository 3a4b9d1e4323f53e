# The demo planet in the running game at 1024x768, restored from saved games that orvax-tool scenario
# writes, each run ended through the normal path (status 0).
#   MODE surface: a start on TarsisPrime's landing field (--day-offset OFFSET picks the local hour), 600
#     frames with a screenshot near the end; the world dump at the end has the player's craft on the
#     field among its surface objects, and the planet loaded once. With REPEAT the run is made again
#     without the picture and the saved games and world dumps must be byte-identical.
#   MODE on_foot: the same start at local noon; the commander steps out at once (Alt+E) and the locked
#     chase view (F9 three times) shows him standing on the field's paving: the picture, his legs
#     the colour of his arms (nothing of the field drawn over them), and the frame statistics of a run on
#     foot (draws and the pixels they cover a frame) within their bounds.
#   MODE grass: the craft put at rest over the meadow west of the field (GROUND_AT, a point of the
#     map), the commander steps out (Alt+E) into the grass below it and looks up by the mouse: the
#     picture has the tufts at his feet, none of them standing up into the sky over him, and the frame
#     statistics of the run within their bounds.
#   MODE descent: the capital ship put at rest 60000 units from the planet's centre in Tarsis; the
#     planetfall starts by itself and moves it into the surface region. A short run gives the planet
#     seen from orbit during the orbit entry, a long one the ground after the landing: the ship comes in
#     unhurt at its flight ceiling, is braked until it hovers, and the commander steps out, the ship
#     sinking unhurt under its weight while he is out; from the same hover Shift+9 takes it back to space.
# Variables: ORVAX, TOOL, COMPARE, GAME_DIR, WORK_DIR, REFERENCE (REFERENCE_ORBIT for descent),
# OUTPUT_DIR, MODE; optional OFFSET, REPEAT, GROUND_AT (grass); MAX_DRAWS, MAX_SCREEN_HUNDREDTHS and
# MAX_ANISOTROPIC_HUNDREDTHS (on_foot, grass); MAX_SHADED_HUNDREDTHS (grass: the pixels the fragment
# programs ran for, those the alpha test dropped included).
include(${CMAKE_CURRENT_LIST_DIR}/../support/run_game.cmake)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${WORK_DIR}/save)
prepare_demo_career(${WORK_DIR})
set_game_resolution(${WORK_DIR} 1024x768)

if(MODE STREQUAL "surface" OR MODE STREQUAL "on_foot")
  set(start --region TarsisPrime --day-offset ${OFFSET})
elseif(MODE STREQUAL "grass")
  set(start --region TarsisPrime --day-offset ${OFFSET} --set position=${GROUND_AT})
else()
  set(start --set position=60000,0,0)
endif()
execute_process(COMMAND ${TOOL} scenario cmdr_R0000 ${start} --save WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE status OUTPUT_VARIABLE dump)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "orvax-tool scenario ${start} --save failed (status ${status})")
endif()
file(RENAME ${WORK_DIR}/save/player.sav ${WORK_DIR}/start.sav)

# One run of the restored game: N frames, the screenshot at SHOT, its picture, dump and saved game in DIR;
# every frame's draws drawn, none refused by the render device. Keys after the first (C) may follow. SHOT
# "none" takes no picture: the run draws on the recording device, which is much faster. The game restored
# is start.sav unless RESTORE_FROM names another saved game.
set(RESTORE_FROM ${WORK_DIR}/start.sav)
function(run_restored dir frames shot)
  file(REMOVE_RECURSE ${WORK_DIR}/SHOTS ${dir})
  file(MAKE_DIRECTORY ${dir})
  set(ENV{ORVAX_TEST_RESTORE} ${RESTORE_FROM})
  string(JOIN "," keys 46 ${ARGN})
  set(ENV{ORVAX_TEST_KEYS} "${keys}")
  set(ENV{ORVAX_TEST_FRAME_MS} 20)
  set(ENV{ORVAX_TEST_FRAMES} ${frames})
  set(ENV{ORVAX_TEST_WORLD_DUMP} ${dir}/end.txt)
  set(ENV{ORVAX_TEST_SAVE} ${dir}/player.sav)
  if(shot STREQUAL "none")
    unset(ENV{ORVAX_TEST_SCREENSHOT})
    unset(ENV{ORVAX_TEST_FRAME_STATS})
  else()
    set(ENV{ORVAX_TEST_SCREENSHOT} ${shot})
    set(ENV{ORVAX_TEST_FRAME_STATS} ${dir}/stats.txt)
  endif()
  # The runs that bound the pixels a frame covers rasterise every frame.
  if(MODE STREQUAL "on_foot" OR MODE STREQUAL "grass")
    set(HEADLESS_RENDER gl)
  endif()
  run_orvax_game(${WORK_DIR})
  foreach(file end.txt player.sav)
    if(NOT EXISTS ${dir}/${file})
      message(FATAL_ERROR "the game in ${dir} wrote no ${file}")
    endif()
  endforeach()
  if(shot STREQUAL "none")
    return()
  endif()
  check_no_refused_draws(${dir}/stats.txt)
  if(NOT EXISTS ${WORK_DIR}/SHOTS/PHOTO000.PNG)
    message(FATAL_ERROR "no screenshot in ${WORK_DIR}/SHOTS")
  endif()
  file(RENAME ${WORK_DIR}/SHOTS/PHOTO000.PNG ${dir}/shot.png)
endfunction()

# The player's craft in the dump lies in the surface region, the planet loaded once for it.
function(check_on_surface dump)
  file(READ ${dump} world)
  if(NOT world MATCHES "\nregion 4 TarsisPrime\n  object 0 \"COMMAND CRAFT\" ")
    message(FATAL_ERROR "the player's craft is not on TarsisPrime at the end:\n${world}")
  endif()
  if(NOT world MATCHES "\nterrain planet=tarsisprime loads=1 ")
    message(FATAL_ERROR "the dump's terrain line is not the planet loaded once:\n${world}")
  endif()
endfunction()

# As check_on_surface, and the commander stands on foot on the ground.
function(check_on_foot_on_surface dump)
  check_on_surface(${dump})
  file(READ ${dump} world)
  if(NOT world MATCHES "\nplayer slot 66 [^\n]*\n  on_foot weightless 0 on_ground 1 ")
    message(FATAL_ERROR "the commander is not on foot on the ground:\n${world}")
  endif()
endfunction()

# A run's frames draw at most MAX_DRAWS draws a frame covering at most MAX_SCREEN_HUNDREDTHS hundredths
# of a screen: more is a layer drawn twice, over the whole screen where a small area was meant, or
# blended where it shows nothing. Of those pixels at most MAX_ANISOTROPIC_HUNDREDTHS of a screen come from
# draws sampling with anisotropic filtering (none on the software rasterizer): the ground's layers sampled
# so make many times that, each of their pixels, seen at a grazing angle, many samples there.
function(check_frame_stats file what)
  file(READ ${file} stats)
  if(NOT stats MATCHES "^frames ([0-9]+) draws ([0-9]+) .* covered_pixels ([0-9]+) anisotropic_pixels ([0-9]+) ")
    message(FATAL_ERROR "no frame statistics: ${stats}")
  endif()
  set(frames ${CMAKE_MATCH_1})
  math(EXPR draws "${CMAKE_MATCH_2} / ${CMAKE_MATCH_1}")
  math(EXPR hundredths "${CMAKE_MATCH_3} * 100 / ${CMAKE_MATCH_1} / (1024 * 768)")
  math(EXPR anisotropic "${CMAKE_MATCH_4} * 100 / ${CMAKE_MATCH_1} / (1024 * 768)")
  message(STATUS "${what}: ${draws} draws a frame covering ${hundredths} hundredths of a screen, "
    "${anisotropic} of them sampled anisotropically")
  if(draws GREATER ${MAX_DRAWS} OR hundredths GREATER ${MAX_SCREEN_HUNDREDTHS}
     OR anisotropic GREATER ${MAX_ANISOTROPIC_HUNDREDTHS})
    message(FATAL_ERROR "${what} a frame draws ${draws} draws covering ${hundredths} hundredths of a screen, "
      "${anisotropic} of them sampled anisotropically (at most ${MAX_DRAWS}, ${MAX_SCREEN_HUNDREDTHS} and "
      "${MAX_ANISOTROPIC_HUNDREDTHS})")
  endif()
  if(DEFINED MAX_SHADED_HUNDREDTHS)
    if(NOT stats MATCHES " shaded_pixels ([0-9]+) ")
      message(FATAL_ERROR "no shaded pixels in the frame statistics: ${stats}")
    endif()
    math(EXPR shaded "${CMAKE_MATCH_1} * 100 / ${frames} / (1024 * 768)")
    message(STATUS "${what}: ${shaded} hundredths of a screen shaded a frame")
    if(shaded GREATER ${MAX_SHADED_HUNDREDTHS})
      message(FATAL_ERROR "${what} a frame shades ${shaded} hundredths of a screen (at most ${MAX_SHADED_HUNDREDTHS})")
    endif()
  endif()
endfunction()

if(MODE STREQUAL "surface")
  run_restored(${WORK_DIR}/first 600 590)
  check_on_surface(${WORK_DIR}/first/end.txt)
  # The landing field: its pads, platform and cargo pods made around the player by the view step.
  file(READ ${WORK_DIR}/first/end.txt world)
  foreach(object "Transport pad N\" model DJP.3D" "Transport pad S\" model DJP.3D"
          "Supply platform\" model SUPPLY_PLATFORM.3D" "Cargo pod\" model CARGO1.3D")
    if(NOT world MATCHES "\n  object 0 \"TER/MIL ${object} ")
      message(FATAL_ERROR "the landing field lacks ${object}:\n${world}")
    endif()
  endforeach()
  compare_picture(${REFERENCE} ${WORK_DIR}/first/shot.png)
  if(REPEAT)
    # The second run looks at no picture, so it draws on the recording device: what it saves and dumps
    # must not depend on the device either.
    run_restored(${WORK_DIR}/second 600 none)
    foreach(file player.sav end.txt)
      execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/first/${file} ${WORK_DIR}/second/${file}
        RESULT_VARIABLE differ)
      if(differ)
        message(FATAL_ERROR "two runs of the same surface start wrote different ${file}")
      endif()
    endforeach()
  endif()
elseif(MODE STREQUAL "on_foot")
  run_restored(${WORK_DIR}/field ${FOOT_FRAMES} ${FOOT_SHOT} "W20,218,W30,67,0,67,0,67")
  check_on_foot_on_surface(${WORK_DIR}/field/end.txt)
  compare_picture(${REFERENCE} ${WORK_DIR}/field/shot.png)
  # His arms and his legs: each point's red, green and blue within 40 of those of the arm beside it.
  execute_process(COMMAND ${COMPARE} --pixels ${WORK_DIR}/field/shot.png ${ARM_LEG_POINTS}
    RESULT_VARIABLE status OUTPUT_VARIABLE pixels)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the picture's pixels could not be read (status ${status})")
  endif()
  string(REPLACE "\n" ";" pixels "${pixels}")
  list(FILTER pixels INCLUDE REGEX ".")
  list(LENGTH pixels n)
  math(EXPR last "${n} - 1")
  foreach(k RANGE 0 ${last} 2)
    math(EXPR k2 "${k} + 1")
    list(GET pixels ${k} arm)
    list(GET pixels ${k2} leg)
    string(REGEX MATCHALL "[0-9]+" a "${arm}")
    string(REGEX MATCHALL "[0-9]+" b "${leg}")
    foreach(c 2 3 4)
      list(GET a ${c} va)
      list(GET b ${c} vb)
      math(EXPR d "${va} - ${vb}")
      if(d GREATER 40 OR d LESS -40)
        message(FATAL_ERROR "his leg (${leg}) is not the colour of his arm (${arm})")
      endif()
    endforeach()
  endforeach()
  check_frame_stats(${WORK_DIR}/field/stats.txt "on foot")
elseif(MODE STREQUAL "grass")
  run_restored(${WORK_DIR}/grass 75 70 "W20,218,W40,M320:200,W5")
  check_on_foot_on_surface(${WORK_DIR}/grass/end.txt)
  compare_picture(${REFERENCE} ${WORK_DIR}/grass/shot.png)
  check_frame_stats(${WORK_DIR}/grass/stats.txt "in the grass")
else()
  # From orbit: near the end of the orbit entry the chase camera has swung round to the planet below
  # the capital ship, which is still in Tarsis.
  run_restored(${WORK_DIR}/orbit 295 290)
  file(READ ${WORK_DIR}/orbit/end.txt world)
  if(NOT world MATCHES "\nregion 1 TARSISZ\n(  [^\n]*\n)*  object 0 \"COMMAND CRAFT\" ")
    message(FATAL_ERROR "the capital ship left Tarsis too soon:\n${world}")
  endif()
  compare_picture(${REFERENCE_ORBIT} ${WORK_DIR}/orbit/shot.png)
  # The orbit entry (6 s), the descent (4 s) and the landing (1.5 s) bring the ship in at its flight
  # ceiling; the shot after the landing, the bridge's view of the ground.
  run_restored(${WORK_DIR}/descent 650 640)
  check_on_surface(${WORK_DIR}/descent/end.txt)
  # Then the player takes the thrust away with S in pulses and stops the engines with 0; the ship sinks,
  # slowing as it comes lower, until it hangs in the air (under about 0.47 of its ceiling: near two
  # minutes), the hover takes the drift out and he steps out with Alt+E (no picture: a faster run). Left
  # there, the capital ship is not halted: its weight bears on it, and it sinks unhurt in the half minute
  # that follows (dumps just after he is out and at the end). The commander file saved at the end of frame 7542, the last before Alt+E, is the hover the
  # way back starts from.
  string(REPEAT "31*25,W39," 26 brake_pulses)
  set(ENV{ORVAX_TEST_WORLD_DUMP_AT} 7600:${WORK_DIR}/out.txt)
  set(ENV{ORVAX_TEST_SAVE_AT} 7542:${WORK_DIR}/hover.sgd)
  run_restored(${WORK_DIR}/step_out 9100 none "W600,${brake_pulses}11,W5900,218")
  unset(ENV{ORVAX_TEST_WORLD_DUMP_AT})
  unset(ENV{ORVAX_TEST_SAVE_AT})
  check_on_surface(${WORK_DIR}/step_out/end.txt)
  # The ship arrived unhurt (no ground strike), and the commander is out, on foot, his life whole.
  file(READ ${WORK_DIR}/step_out/end.txt world)
  check_capital_ship_whole("${world}" "the planetfall and the half minute left alone")
  if(NOT world MATCHES "\nplayer slot 66 \"[^\n]*\n(  [^\n]*\n)*  care life 100 ")
    message(FATAL_ERROR "the commander did not step out of the hovering ship whole:\n${world}")
  endif()
  file(READ ${WORK_DIR}/out.txt out)
  if(NOT out MATCHES "\nplayer slot 66 ")
    message(FATAL_ERROR "the commander was not yet out at the first dump:\n${out}")
  endif()
  set(ship_line "\n  object 0 \"COMMAND CRAFT\" model KSTRIDER.3D [^\n]* pos [-0-9.]+ [-0-9.]+ (-?[0-9]+)")
  string(REGEX MATCH "${ship_line}" found "${out}")
  set(height_out "${CMAKE_MATCH_1}")
  string(REGEX MATCH "${ship_line}" found "${world}")
  set(height_end "${CMAKE_MATCH_1}")
  if(height_out STREQUAL "" OR height_end STREQUAL "")
    message(FATAL_ERROR "no capital ship line in the dumps of the step-out run")
  endif()
  if(NOT height_end LESS height_out)
    message(FATAL_ERROR "the ship left hovering did not sink under its weight: height ${height_out}, then ${height_end}")
  endif()
  # The way back: from the same hover Shift+9 asks for the return to space and Y answers it; the ship
  # climbs out of the surface region into Tarsis, still unhurt. The game restored from the hover's save,
  # its loading untimed, starts after 23 passes where the saver stood: its 24th frame is the saver's 7543rd,
  # where Shift+9 comes in place of Alt+E, and its 481st the saver's 8000th (the ship's course is that of
  # a run going on from the hover without the save).
  if(NOT EXISTS ${WORK_DIR}/hover.sgd)
    message(FATAL_ERROR "the step-out run saved no game at the hover")
  endif()
  set(RESTORE_FROM ${WORK_DIR}/hover.sgd)
  set(ENV{ORVAX_TEST_UNTIMED_LOAD} 1)
  set(ENV{ORVAX_TEST_START_DUMP} ${WORK_DIR}/hover.txt)
  run_restored(${WORK_DIR}/return 481 none "W22,110,W10,21")
  unset(ENV{ORVAX_TEST_UNTIMED_LOAD})
  unset(ENV{ORVAX_TEST_START_DUMP})
  file(READ ${WORK_DIR}/hover.txt hover)
  string(REGEX MATCH "\nregion 4 TarsisPrime${ship_line}" found "${hover}")
  set(height_hover "${CMAKE_MATCH_1}")
  if(NOT height_hover STREQUAL "")
    math(EXPR drop "${height_out} - ${height_hover}")
  endif()
  # The first dump came 58 frames after the save, the ship sinking under its weight (some 20 units a
  # second) since he stepped out.
  if(height_hover STREQUAL "" OR drop GREATER 2 OR drop LESS -40)
    message(FATAL_ERROR "the game restored from the hover's save does not start at the hover (height "
      "${height_out} on TarsisPrime):\n${hover}")
  endif()
  file(READ ${WORK_DIR}/return/end.txt world)
  if(NOT world MATCHES "\nregion 1 TARSISZ\n(  [^\n]*\n)*  object 0 \"COMMAND CRAFT\" ")
    message(FATAL_ERROR "the capital ship did not return to space from the hover:\n${world}")
  endif()
  check_capital_ship_whole("${world}" "the return to space")
  compare_picture(${REFERENCE} ${WORK_DIR}/descent/shot.png)
endif()
