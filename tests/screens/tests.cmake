orvax_test_suite(screens
  screens/computer_helpers_test.cpp
  screens/personal_gear_test.cpp
  screens/record_accessors_test.cpp
  screens/toolkit_test.cpp
  screens/location_test.cpp
  screens/craft_selection_test.cpp
  screens/logistix_test.cpp
  screens/logistix_craft_test.cpp
  screens/config_screen_test.cpp
  screens/profile_save_test.cpp
  screens/save_slot_test.cpp
  screens/character_form_test.cpp
  screens/new_career_test.cpp
  screens/tactical_test.cpp
  screens/tradcom_test.cpp
  screens/navitron_test.cpp
  screens/commlink_test.cpp
  screens/miscon_test.cpp
  screens/roster_test.cpp
  screens/logistix_cargo_test.cpp
  screens/loadout_test.cpp
  screens/crew_preparation_test.cpp
  screens/loadout_cargo_test.cpp
  screens/tactical_pages_test.cpp
)

# The toolkit's test screen after typing and a hover, drawn on the GL device.
add_test(NAME screen_toolkit_picture
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_toolkit.png
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/toolkit.png -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/toolkit_picture.cmake)
set_tests_properties(screen_toolkit_picture PROPERTIES TIMEOUT 300)

# The Logistix as it opens for a fighter pilot (one tab and the weapon-loading button), and aboard the
# demo carrier its power page after a click on the third tab.
foreach(picture IN ITEMS "logistix|M300:300|6|1" "logistix-power|L190:440|30|0")
  string(REPLACE "|" ";" parts "${picture}")
  list(GET parts 0 name)
  list(GET parts 1 input)
  list(GET parts 2 passes)
  list(GET parts 3 situation)
  add_test(NAME screen_${name}_picture
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
      -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DINPUT=${input} -DPASSES=${passes} -DSITUATION=${situation}
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_${name}.png
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/${name}.png -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
      -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/logistix_picture.cmake)
  set_tests_properties(screen_${name}_picture PROPERTIES TIMEOUT 300)
endforeach()
# A fighter pilot's weapon-loading page through the LOAD button: ATA LASER GUN MK4 picked (one in the first
# of his three usable slots) and loaded twice.
add_test(NAME screen_logistix-weapons_picture
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game "-DINPUT=L130:440,0,0,0,0,0,L100:125,0,0,L575:300,0,0,L575:300"
    -DPASSES=40 -DSITUATION=1 "-DSETS=fighters.stores=0 0 260|fighters.stores=0 1 9999|fighters.stores=0 2 9999"
    -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_logistix-weapons.png
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/logistix-weapons.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/logistix_picture.cmake)
set_tests_properties(screen_logistix-weapons_picture PROPERTIES TIMEOUT 300)
# The configuration screen and the options from the game through orvax-tool screen.
add_test(NAME screen_config_runs
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/screen_config_runs -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/config_screen_runs.cmake)
set_tests_properties(screen_config_runs PROPERTIES TIMEOUT 600)

# The configuration screen opened with O at the start menu of the headless game: its two pages against
# their reference pictures, and a stored step in qxconfig.ini.
add_test(NAME headless_config_screen
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_config_screen
    -DREFERENCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/config_screen_game.cmake)
set_tests_properties(headless_config_screen PROPERTIES TIMEOUT 600)
# The quit confirmation with the cursor on "no", and the screen-switch pop-up's first row unrolled with
# the cursor on its first entry, both over locbak.bmp.
foreach(shot quit switch-popup)
  if(shot STREQUAL "quit")
    set(args "--input;M430:270;--shot;3")
  else()
    set(args "--career;KSTRIDER.3D;--input;M500:60;--shot;200")
  endif()
  add_test(NAME screen_${shot}_picture
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
      -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_${shot}.png
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/${shot}.png -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
      -DSCREEN=${shot} "-DARGS=${args}" -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/shell_picture.cmake)
  set_tests_properties(screen_${shot}_picture PROPERTIES TIMEOUT 300)
endforeach()

# The demo game headless: Alt+L once the launch is done, a press on the craft tab (the kind strip over the
# engineers' panel), then on the deck cell and on deck 3 (its system list); each slide and reveal takes
# its frames.
string(REPEAT "0," 290 logistix_wait_launch)
set(logistix_tab "310:80,440,0/315:80,440,1/317:80,440,0")
set(logistix_deck "600:100,225,0/605:100,225,1/607:100,225,0/900:220,225,0/905:220,225,1/907:220,225,0")
foreach(shot "craft|${logistix_tab}|500" "deck|${logistix_tab}/${logistix_deck}|1100")
  string(REPLACE "|" ";" parts "${shot}")
  list(GET parts 0 name)
  list(GET parts 1 mouse)
  list(GET parts 2 frame)
  math(EXPR frames "${frame} + 10")
  add_test(NAME headless_logistix_${name}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_logistix_${name}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/logistix-${name}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DCOMMANDER_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/support/demo_career.txt
      -DKEYS=46,${logistix_wait_launch}238,0 -DMOUSE=${mouse}
      -DFRAME_MS=20 -DSHOT=${frame} -DFRAMES=${frames} -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_logistix_${name} PROPERTIES TIMEOUT 600)
endforeach()
# The saved demo career with a damaged ENGINE (the C key): the craft page's detail of its row on deck 3,
# then the cargo page with food rations selected and moved into the cargo pod by ALL; and the cargo tab
# pressed at once, the cursor resting on the category button (its selector unrolled, ORDNANCE under the cursor).
set(logistix_row "${logistix_tab}/${logistix_deck}/1150:400,352,0/1155:400,352,1/1157:400,352,0")
set(logistix_hover "310:135,440,0/315:135,440,1/317:135,440,0/1300:170,55,0/1380:170,110,0")
set(logistix_cargo "1250:135,440,0/1255:135,440,1/1257:135,440,0/1350:100,170,0/1355:100,170,1/1357:100,170,0")
set(logistix_all "1450:570,325,0/1455:570,325,1/1457:570,325,0/1470:400,200,0")
foreach(shot "repair|${logistix_row}|1200" "cargo|${logistix_row}/${logistix_cargo}/${logistix_all}|1500"
    "categories|${logistix_hover}|1400")
  string(REPLACE "|" ";" parts "${shot}")
  list(GET parts 0 name)
  list(GET parts 1 mouse)
  list(GET parts 2 frame)
  math(EXPR frames "${frame} + 10")
  add_test(NAME headless_logistix_${name}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_logistix_${name}
      -DCOMMANDER_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/screens/logistix_career.txt
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/logistix-${name}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DKEYS=46,${logistix_wait_launch}238,0
      -DMOUSE=${mouse}
      -DFRAME_MS=20 -DSHOT=${frame} -DFRAMES=${frames} -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_logistix_${name} PROPERTIES TIMEOUT 600)
endforeach()
# The save-game screen and the career screen through orvax-tool screen, with their pictures.
add_test(NAME screen_career_runs
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/screen_career_runs
    -DDEMO_CAREER=${CMAKE_CURRENT_SOURCE_DIR}/support/demo_career.txt
    -DREFERENCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/career_screen_runs.cmake)
set_tests_properties(screen_career_runs PROPERTIES TIMEOUT 600)

# The character creation form over the career screen after a typed name and the carrier class picked
# through its arrow's pop-up, just before OK.
add_test(NAME screen_career_form_picture
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_career_form.png
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/career-form.png -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -DSCREEN=form "-DARGS=--input;0,TADA,0,L282:210,0,M330:216,L330:216,0,0,M300:300,0,0,L420:395;--shot;13"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/shell_picture.cmake)
set_tests_properties(screen_career_form_picture PROPERTIES TIMEOUT 300)
# orvax-tool career-form in a copy of the built game: the lists, the choices and the new careers.
add_test(NAME career_form_runs
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/career_form_runs -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/career_form_runs.cmake)
set_tests_properties(career_form_runs PROPERTIES TIMEOUT 600)

# The demo career headless (C at the start menu): Alt+T once the launch is done opens the Tactical computer;
# then a press on the crew button shows the officers' page, and the category
# selector (the pointer resting on the category button, then a click on its second cell) the pilots'.
# A press on the medibay button shows the medibay page (of a career with three patients) and a click on
# the second row selects it; from the medibay page a press on the launch button shows the first fighter.
string(REPEAT "0," 290 tactical_wait_launch)
foreach(shot "tactical||320" "tactical-crew|340:80,440,0/345:80,440,1/347:80,440,0/370:240,38,0/380:240,63,0/385:240,63,1/387:240,63,0/400:300,470,0|420"
    "tactical-medibay|340:247,440,0/345:247,440,1/347:247,440,0/360:150,120,0/362:150,120,1/364:150,120,0/370:300,300,0|380|medibay_career.txt"
    "tactical-launch|340:247,440,0/345:247,440,1/347:247,440,0/360:136,440,0/365:136,440,1/367:136,440,0/380:300,300,0|400")
  string(REPLACE "|" ";" parts "${shot}")
  list(GET parts 0 name)
  list(GET parts 1 mouse)
  list(GET parts 2 frame)
  set(career ${CMAKE_CURRENT_SOURCE_DIR}/support/demo_career.txt)
  list(LENGTH parts fields)
  if(fields GREATER 3)
    list(GET parts 3 career)
    set(career ${CMAKE_CURRENT_SOURCE_DIR}/screens/${career})
  endif()
  math(EXPR frames "${frame} + 10")
  set(mouse_arg "")
  if(NOT mouse STREQUAL "")
    set(mouse_arg "-DMOUSE=${mouse}")
  endif()
  add_test(NAME headless_${name}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_${name}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/${name}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DCOMMANDER_SCRIPT=${career}
      -DKEYS=46,${tactical_wait_launch}220,0 ${mouse_arg}
      -DFRAME_MS=20 -DSHOT=${frame} -DFRAMES=${frames} -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_${name} PROPERTIES TIMEOUT 600)
endforeach()
# orvax-tool's commander-script and screen driver on the Tactical computer.
add_test(NAME screen_tactical_runs
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/screen_tactical_runs -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/tactical_runs.cmake)
set_tests_properties(screen_tactical_runs PROPERTIES TIMEOUT 600)
# The Tradcom for the demo carrier's commander docked at GALCOMHQ: its market page with the cursor on a
# buy button (the item's details), and the information page after a click on the second tab.
foreach(shot "tradcom|M420:155|20" "tradcom-info|L178:444|20")
  string(REPLACE "|" ";" parts "${shot}")
  list(GET parts 0 name)
  list(GET parts 1 input)
  list(GET parts 2 pass)
  add_test(NAME screen_${name}_picture
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
      -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/screen_${name}
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_${name}.png -DINPUT=${input} -DPASSES=${pass}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/${name}.png -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
      -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/tradcom_picture.cmake)
  set_tests_properties(screen_${name}_picture PROPERTIES TIMEOUT 300)
endforeach()
# The Miscon and the roster through orvax-tool screen, with their pictures.
add_test(NAME screen_miscon_roster_runs
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/screen_miscon_roster_runs
    -DREFERENCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/miscon_roster_runs.cmake)
set_tests_properties(screen_miscon_roster_runs PROPERTIES TIMEOUT 600)

# The demo career headless (C at the start menu): Alt+N once the launch is done and a click on VELAN's dot on the Navitron's map
# (it becomes the current destination); Alt+C on the captain's log page.
foreach(shot "navitron|249|310:265,195,0/315:265,195,1/317:265,195,0|330" "commlink|246||330")
  string(REPLACE "|" ";" parts "${shot}")
  list(GET parts 0 name)
  list(GET parts 1 key)
  list(GET parts 2 mouse)
  list(GET parts 3 frame)
  math(EXPR frames "${frame} + 10")
  set(mouse_arg)
  if(mouse)
    set(mouse_arg -DMOUSE=${mouse})
  endif()
  add_test(NAME headless_${name}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_${name}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/${name}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DCOMMANDER_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/support/demo_career.txt
      -DKEYS=46,${logistix_wait_launch}${key},0 ${mouse_arg}
      -DFRAME_MS=20 -DSHOT=${frame} -DFRAMES=${frames} -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_${name} PROPERTIES TIMEOUT 600)
endforeach()
# A bulletin through the screen driver: killed in action, on the demo carrier.
add_test(NAME screen_commlink_bulletin_picture
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_commlink_bulletin.png
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/commlink-bulletin.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -DSCREEN=commlink "-DARGS=--career;KSTRIDER.3D;--set;name=DRAKE;--report;D;--input;M300:300;--shot;5"
    -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/shell_picture.cmake)
set_tests_properties(screen_commlink_bulletin_picture PROPERTIES TIMEOUT 300)

# The Tactical loadout through orvax-tool: commander-script's ordnance and replacement answers and the page
# run by the screen driver.
add_test(NAME screen_loadout_runs
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/screen_loadout_runs -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/loadout_runs.cmake)
set_tests_properties(screen_loadout_runs PROPERTIES TIMEOUT 600)
# The demo career with probes in the stores, headless: Alt+T, the loadout button, the pointer resting on the
# top bar's fighters cell (its hover box); then the capital ship's cell and its probe list.
string(REPEAT "0," 290 loadout_wait_launch)
set(loadout_open "340:190,440,0/345:190,440,1/347:190,440,0")
set(loadout_probes "380:168,38,0/385:168,38,1/387:168,38,0/420:294,38,0/425:294,38,1/427:294,38,0/440:300,300,0")
foreach(shot "loadout|${loadout_open}/380:228,38,0|420" "ordnance|${loadout_open}/${loadout_probes}|470")
  string(REPLACE "|" ";" parts "${shot}")
  list(GET parts 0 name)
  list(GET parts 1 mouse)
  list(GET parts 2 frame)
  math(EXPR frames "${frame} + 10")
  add_test(NAME headless_tactical_${name}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_tactical_${name}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/tactical-${name}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DCOMMANDER_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/screens/loadout_career.txt
      -DKEYS=46,${loadout_wait_launch}220,0 -DMOUSE=${mouse}
      -DFRAME_MS=20 -DSHOT=${frame} -DFRAMES=${frames} -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_tactical_${name} PROPERTIES TIMEOUT 600)
endforeach()
# The Tactical loadout's people, cargo and drone functions through commander-script, and the cargo list of
# shuttle 1 through the screen driver with its picture.
add_test(NAME screen_loadout_cargo_runs
  COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/screen_loadout_cargo_runs
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/tactical-cargo.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/loadout_cargo_runs.cmake)
set_tests_properties(screen_loadout_cargo_runs PROPERTIES TIMEOUT 600)

# The screens in a 1024x768 game window, where the game shows its 640x480 virtual screen at the centre on
# black: one picture each, through the screen driver's --size. The character creation form, the Miscon
# with a scenario's description, the roster, the save-game screen's name dialog and the configuration
# screen.
set(save_game_input "W3,L400:120,M400:120,W3,TBeforeTheRaid,W2")
foreach(shot "career-form|form|--input;0,TADA,0,L282:210,0,M330:216,L330:216,0,0,M300:300,0,0,L420:395;--shot;13"
    "miscon|miscon|--career;KSTRIDER.3D;--input;W3,L150:85,M300:300,W3,L90:440,M300:300;--passes;20;--shot;8"
    "roster|roster|--career;KSTRIDER.3D;--passes;5;--shot;3"
    "save-game|save-game|--career;KSTRIDER.3D;--set;name=Commander Reyes;--config;PlayerProfile=0;--input;${save_game_input};--passes;25;--shot;22"
    "config|config|--passes;6")
  string(REPLACE "|" ";" parts "${shot}")
  list(GET parts 0 name)
  list(GET parts 1 screen)
  list(SUBLIST parts 2 -1 args)
  add_test(NAME screen_${name}_picture_1024x768
    COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:orvax-tool> -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
      -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/screen_${name}_1024x768
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/screen_${name}_1024x768.png
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/${name}_1024x768.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DSCREEN=${screen} -DSIZE=1024x768 "-DARGS=${args}"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/shell_picture.cmake)
  set_tests_properties(screen_${name}_picture_1024x768 PROPERTIES TIMEOUT 300)
endforeach()
# The Tactical computer's pages, the Navitron, the Commlink and the Logistix in the headless game at
# 1024x768, with the keys and clicks of their 640x480 pictures above (the clicks in the screen's own
# pixels); the Logistix with a click on its power tab.
set(demo_career_file ${CMAKE_CURRENT_SOURCE_DIR}/support/demo_career.txt)
foreach(shot
    "tactical-crew|220|${demo_career_file}|340:80,440,0/345:80,440,1/347:80,440,0/370:240,38,0/380:240,63,0/385:240,63,1/387:240,63,0/400:300,470,0|420"
    "tactical-medibay|220|${CMAKE_CURRENT_SOURCE_DIR}/screens/medibay_career.txt|340:247,440,0/345:247,440,1/347:247,440,0/360:150,120,0/362:150,120,1/364:150,120,0/370:300,300,0|380"
    "tactical-launch|220|${demo_career_file}|340:247,440,0/345:247,440,1/347:247,440,0/360:136,440,0/365:136,440,1/367:136,440,0/380:300,300,0|400"
    "tactical-loadout|220|${CMAKE_CURRENT_SOURCE_DIR}/screens/loadout_career.txt|${loadout_open}/380:228,38,0|420"
    "navitron|249|${demo_career_file}|310:265,195,0/315:265,195,1/317:265,195,0|330"
    "commlink|246|${demo_career_file}||330"
    "logistix-power|238|${demo_career_file}|310:192,443,0/315:192,443,1/317:192,443,0/330:300,300,0|350")
  string(REPLACE "|" ";" parts "${shot}")
  list(GET parts 0 name)
  list(GET parts 1 key)
  list(GET parts 2 career)
  list(GET parts 3 mouse)
  list(GET parts 4 frame)
  math(EXPR frames "${frame} + 5")
  set(mouse_arg)
  if(mouse)
    set(mouse_arg -DSCREEN_MOUSE=${mouse})
  endif()
  add_test(NAME headless_${name}_1024x768
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_${name}_1024x768
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/screens/reference/${name}_1024x768.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=1024x768 -DCOMMANDER_SCRIPT=${career}
      -DKEYS=46,${logistix_wait_launch}${key},0 ${mouse_arg}
      -DFRAME_MS=20 -DSHOT=${frame} -DFRAMES=${frames} -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_${name}_1024x768 PROPERTIES TIMEOUT 600)
endforeach()

# Each computer screen opened from flight in the demo career and left by the mouse through its drawn EXIT
# button and the pop-up's FLIGHT: the Logistix, the Tactical computer, the Navitron, the Commlink, the
# Miscon and the roster.
add_test(NAME headless_screen_exits
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_screen_exits
    "-DSCREENS=238:18|220:19|249:8|246:17|250:10|219:11" -P ${CMAKE_CURRENT_SOURCE_DIR}/screens/screen_exits.cmake)
set_tests_properties(headless_screen_exits PROPERTIES TIMEOUT 900)
