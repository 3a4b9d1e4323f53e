orvax_test_suite(game
  game/game_main_test.cpp
  game/game_update_test.cpp
  game/start_menu_test.cpp
  game/window_proc_test.cpp
)

# The runs that start the demo scenario continue the demo career (C at the start menu).
set(demo_career -DCOMMANDER_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/support/demo_career.txt)

# Whole games headless on a fixed frame time. A new scenario's first minute lasts 30 s of game time,
# later ones 60 s: 600 frames of 20 ms stay in the first minute; 600 of 200 ms (two minutes of game
# time) end two minutes on. The game starts at the new career's minute, 4 April 3030 21:00 (15914700).
# The loading screens of the scenario start take eight of the frames.
foreach(run "20;15914700;17000;19000" "200;15914702;30600;32600")
  list(GET run 0 frame_ms)
  list(GET run 1 minute)
  list(GET run 2 ms_low)
  list(GET run 3 ms_high)
  add_test(NAME headless_game_clock_${frame_ms}ms
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DLOG=${CMAKE_CURRENT_BINARY_DIR}/headless_game_clock_${frame_ms}ms.log -DFRAMES=600 -DFRAME_MS=${frame_ms}
      -DMINUTE=${minute} -DMS_LOW=${ms_low} -DMS_HIGH=${ms_high} -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_clock.cmake)
  set_tests_properties(headless_game_clock_${frame_ms}ms PROPERTIES TIMEOUT 600)
endforeach()

# Q at the start menu quits without a game.
add_test(NAME headless_start_menu_quit
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DLOG=${CMAKE_CURRENT_BINARY_DIR}/headless_start_menu_quit.log -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_quit.cmake)
set_tests_properties(headless_start_menu_quit PROPERTIES TIMEOUT 600)

# A run with no keys saves a screenshot of the start menu that matches the plain menu's picture.
add_test(NAME headless_start_menu_screenshot
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_start_menu_screenshot
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/headless_start_menu.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_start_menu_screenshot PROPERTIES TIMEOUT 600)

# C at the start menu continues the demo career: the screenshot after 20 frames of 20 ms, the game's first view, is
# the launch camera's locked view of the capital ship leaving Tarsis Dock, with the dock beside it.
foreach(size 640x480 1024x768)
  add_test(NAME headless_first_view_screenshot_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_first_view_screenshot_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/first_view_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size} ${demo_career} -DKEYS=46 -DFRAME_MS=20 -DSHOT=20
      -DFRAMES=24 -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_first_view_screenshot_${size} PROPERTIES TIMEOUT 600)
endforeach()

# A minute of game time with the fleet dump: the capital ship's figures as its strategic steps left them.
add_test(NAME headless_fleet_dump
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DDUMP=${CMAKE_CURRENT_BINARY_DIR}/headless_fleet_dump.txt -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_fleet_dump.cmake)
set_tests_properties(headless_fleet_dump PROPERTIES TIMEOUT 600)

# The demo start and the key that leaves the craft: the commander on foot beside the capital ship.
add_test(NAME headless_leave_craft
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_leave_craft -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_leave_craft.cmake)
set_tests_properties(headless_leave_craft PROPERTIES TIMEOUT 600)

# The commander on foot flies the jetpack from beside the capital ship: world dump, sound log, and the
# pictures of the first-person view and the chase view.
add_test(NAME headless_on_foot
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_on_foot -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -DREFERENCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/onfoot/reference -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_on_foot.cmake)
set_tests_properties(headless_on_foot PROPERTIES TIMEOUT 900)

# Out of the craft into space, the Salute key: the flying commander (not standing) does not salute.
add_test(NAME headless_salute
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_salute -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_salute.cmake)
set_tests_properties(headless_salute PROPERTIES TIMEOUT 600)

# C at the start menu continues the demo career into the demo scenario, which runs: 250 frames of 200 ms with the debug log and the
# world dump of the game's end.
add_test(NAME headless_demo_start
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_demo_start -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_demo_start.cmake)
set_tests_properties(headless_demo_start PROPERTIES TIMEOUT 600)

# A new career's profile keys in the configuration file, as the front end reads them.
add_test(NAME headless_profile_keys
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_profile_keys.cmake)
set_tests_properties(headless_profile_keys PROPERTIES TIMEOUT 600)

# Keys typed in a game: the debug log and the world dump show what they did.
add_test(NAME headless_keys
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_keys -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_keys.cmake)
set_tests_properties(headless_keys PROPERTIES TIMEOUT 600)

# T, T, '/' and Backspace after the launch: the drifting hulk ahead is the target of the main
# designation's missiles, which scans for it and locks on.
add_test(NAME headless_target
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_target -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_target.cmake)
set_tests_properties(headless_target PROPERTIES TIMEOUT 600)

# F10 after '/' follows the drifting hulk; F7 after a missile is launched at it follows the missile.
add_test(NAME headless_target_views
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_target_views
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_target_views.cmake)
set_tests_properties(headless_target_views PROPERTIES TIMEOUT 600)

# The scenario loads in eight frames, then the launch camera runs 5.5 s (275 frames of 20 ms), during which
# typed keys wait: the key lists below leave it 290 frames.
string(REPEAT "0," 290 wait_launch)

# Alt+L once the launch is done opens the Logistix: the game goes through the front end (the debug log
# shows the entry) and the Logistix screen runs in the game window (its picture).
add_test(NAME headless_frontend_logistix
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_frontend_logistix
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/frontend_logistix_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480
    ${demo_career} -DKEYS=46,${wait_launch}238,0 "-DLOG_LINES=Initializing frontend with 18"
    -DFRAME_MS=20 -DSHOT=318 -DFRAMES=320 -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_frontend_logistix PROPERTIES TIMEOUT 600)

# The same keys at 640x480 and 1024x768: the screenshot shows the radar panel with the drifting hulk as
# its target, its marker over the view and the missiles' range ring and scanning reticle.
foreach(size 640x480 1024x768)
  add_test(NAME headless_radar_screenshot_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_radar_screenshot_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/radar_panel_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size}
      ${demo_career} -DKEYS=46,${wait_launch}20,0,20,0,53,0,14,0 -DFRAME_MS=20 -DSHOT=335 -DFRAMES=339
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_radar_screenshot_${size} PROPERTIES TIMEOUT 600)
endforeach()

# The same keys and I: the display panel's target page shows the drifting hulk in the target view's box,
# in its own proportions (a box of another shape than the screen's does not stretch it).
add_test(NAME headless_target_view_1024x768
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_target_view_1024x768
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/target_view_1024x768.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=1024x768
    ${demo_career} -DKEYS=46,${wait_launch}20,0,20,0,53,0,14,0,23,0 -DFRAME_MS=20 -DSHOT=337 -DFRAMES=340
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_target_view_1024x768 PROPERTIES TIMEOUT 600)

# The gates are told apart by name: beside Tarsis Dock, I (the target page), N (the map's keys) and '.'
# three times take the Velan Gate (content 3) as the target, and the map's top line names it with its range
# (the target page reads NO TARGET: the gate's static has no model); the same keys in orvax-tool
# scenario's HUD frames print that line's text with the gate's own name.
add_test(NAME headless_target_gate_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_target_gate_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/target_gate_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480
    ${demo_career} -DKEYS=46,W290,23,W5,49,W5,52,W5,52,W5,52,W30 "-DDUMP_LINES=  target 3 hold"
    -DFRAME_MS=20 -DSHOT=340 -DFRAMES=345 -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_target_gate.cmake)
set_tests_properties(headless_target_gate_640x480 PROPERTIES TIMEOUT 600)

# The missile road by keys, from the demo career: a raider 3000 units ahead of the capital ship once the
# launch is done (put there: the demo's raiders come at the ship about half a minute in, and a player
# meets one in front of him), K takes it, Ctrl+F makes it the ship's own target, Backspace puts the main
# designation on the first missile type (the picture: the reticle over the raider before the lock) and
# Space, pressed until the lock, launches the Analog missile at it. Three more Backspaces step through
# the carrier's other missile type and back to none: every group Backspace offers is one that launches.
string(REPEAT "57,W10," 20 space_presses)
add_test(NAME headless_missile_road_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_missile_road_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/missile_road_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480 -DPUT=300:2059:3000,0,0
    ${demo_career} -DKEYS=46,W300,37,W5,433,W5,14,W5,W30,${space_presses}14,W5,14,W5,14,W5
    "-DLOG_LINES=designation 0 state 1 -> 2 |Analog missile launched from VIGILANT at GAM/RAI Gammulan raider"
    "-DDUMP_LINES=  designations -1:" -DFRAME_MS=20 -DSHOT=326 -DFRAMES=600
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_missile_road_640x480 PROPERTIES TIMEOUT 600)
# The same road by keys in a commander career made through the form (launched at Tarsis Dock): a raider in
# reach is locked and takes the Analog, one beyond reach is only tracked and the missile leaves without a
# target, one behind is never tracked and nothing leaves; and Tab twice after P steps the priority list to
# the carrier, which the career's start put there, a third Tab back to the raider.
foreach(road_case reach far behind tab)
  add_test(NAME headless_missile_road_form_${road_case}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_missile_road_form_${road_case}
      -DCASE=${road_case} -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_missile_road_form.cmake)
  set_tests_properties(headless_missile_road_form_${road_case} PROPERTIES TIMEOUT 600)
endforeach()

# A click on the shield gauge's label once the launch is done opens the shield-level menu beside it, and a
# click on its last row chooses 100 %: the debug log names the hot spot, the menu and the choice, the
# screenshot shows the open menu (the mouse in window pixels).
foreach(size 640x480 1024x768)
  if(size STREQUAL "640x480")
    set(spot 20,154)
    set(row 90,155)
  else()
    set(spot 32,246)
    set(row 144,248)
  endif()
  add_test(NAME headless_hot_spot_menu_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_hot_spot_menu_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/hot_spot_menu_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size}
      ${demo_career} -DKEYS=46,${wait_launch}0 -DMOUSE=300:${spot},0/305:${spot},1/307:${spot},0/312:${row},0/315:${row},1/317:${row},0
      "-DLOG_LINES=hotspot 41|menu open|SHIELD LEVEL|menu choose 5" -DFRAME_MS=20 -DSHOT=310 -DFRAMES=325
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_hot_spot_menu_${size} PROPERTIES TIMEOUT 600)
  # The cursor resting on the label for 600 ms without a click shows its tooltip.
  add_test(NAME headless_hot_spot_tooltip_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_hot_spot_tooltip_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/hot_spot_tooltip_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size}
      ${demo_career} -DKEYS=46,${wait_launch}0 -DMOUSE=300:${spot},0 -DFRAME_MS=20 -DSHOT=330 -DFRAMES=335
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_hot_spot_tooltip_${size} PROPERTIES TIMEOUT 600)
endforeach()

# Once the launch is done, a click on the radar panel's Space Targets button opens the tactical targets
# for the player's target, a click on "Enemy" the hostile contacts beside the targets' strip (the
# picture), and a click on the first contact makes that raider the player's target.
add_test(NAME headless_target_menus_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_target_menus_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/target_menus_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    ${demo_career} -DKEYS=46,${wait_launch}0
    -DMOUSE=300:210,357,0/305:210,357,1/307:210,357,0/312:280,236,0/315:280,236,1/317:280,236,0/322:400,307,0/325:400,307,1/327:400,307,0
    "-DLOG_LINES=hotspot 158|TACTICAL TARGETS IN TARSIS|menu choose 3|ENEMY OBJECTS IN TARSIS|menu choose 1"
    "-DDUMP_LINES=  target 2057 hold" -DFRAME_MS=20 -DSHOT=320 -DFRAMES=335
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_target_menus_640x480 PROPERTIES TIMEOUT 600)

# Once the launch is done, a click on Missile Control shows the weapon slots and a click on the first slot
# opens Weapon Select for it (the picture).
add_test(NAME headless_weapon_select_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_weapon_select_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/weapon_select_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    ${demo_career} -DKEYS=46,${wait_launch}0
    -DMOUSE=300:20,297,0/305:20,297,1/307:20,297,0/312:65,294,0/315:65,294,1/317:65,294,0
    "-DLOG_LINES=hotspot 154|hotspot 110|menu open|WEAPON SELECT" -DFRAME_MS=20 -DSHOT=322 -DFRAMES=325
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_weapon_select_640x480 PROPERTIES TIMEOUT 600)
# Once the launch is done, a click on Craft Status/Control opens the Command Craft menu beside it and a
# click on its third row the capital ship's orders: the picture shows the root's strip and the orders.
add_test(NAME headless_command_craft_menus_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_command_craft_menus_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/command_craft_menus_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    ${demo_career} -DKEYS=46,${wait_launch}0
    -DMOUSE=300:610,316,0/305:610,316,1/307:610,316,0/312:520,290,0/315:520,290,1/317:520,290,0
    "-DLOG_LINES=hotspot 51|menu open|COMMAND CRAFT|menu choose 3|COMMAND CRAFT ORDERS"
    -DFRAME_MS=20 -DSHOT=320 -DFRAMES=325
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_command_craft_menus_640x480 PROPERTIES TIMEOUT 600)
# Fighters launched from the Command Craft menus as a player clicks them: COMMAND, FIGHTERS, FC-1 ticked,
# ORDERS, LAUNCH and the first missile loadout send FC-1 out (the tactical officer's report, the fighter in
# space); the same path again with FC-2 ticked as well orders the wing, and FC-2, which has no pilot, stays
# in its bay with nothing said: the picture shows the report alone.
set(fighter_launch)
foreach(step 300:226 370:239)
  string(REPLACE ":" ";" step "${step}")
  list(GET step 0 at)
  list(GET step 1 fighter_row)
  foreach(point 610,316 525,277 470,${fighter_row} 470,316 460,89 460,161)
    math(EXPR down "${at} + 3")
    math(EXPR up "${at} + 5")
    string(APPEND fighter_launch "/${at}:${point},0/${down}:${point},1/${up}:${point},0")
    math(EXPR at "${at} + 10")
  endforeach()
endforeach()
string(SUBSTRING "${fighter_launch}" 1 -1 fighter_launch)
add_test(NAME headless_fighter_launch_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_fighter_launch_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/fighter_launch_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    ${demo_career} -DKEYS=46,${wait_launch}0 -DMOUSE=${fighter_launch}
    "-DLOG_LINES=menu open \"SELECT FIGHTERS\"|menu open \"FC-1 (RAPTOR) ORDERS\"|menu open \"MISSILE LOADOUT\"|msg:8:FIGHTER LAUNCHED:|menu open \"FIGHTER WING ORDERS\""
    "-DDUMP_LINES=  object 0 \"FC-1\" model RAPTOR.3D race 1 caste 4 " -DFRAME_MS=20 -DSHOT=430 -DFRAMES=440
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_fighter_launch_640x480 PROPERTIES TIMEOUT 600)
# The status pop-up under the cursor survives two HUD switches (F1, F1) and X closes it: the Command
# Craft menu the click opens afterwards stays open and chooses.
add_test(NAME headless_status_popup_1024x768
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_status_popup_1024x768
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_status_popup.cmake)
set_tests_properties(headless_status_popup_1024x768 PROPERTIES TIMEOUT 600)
# Once the launch is done, Shuttle Control shows the shuttle slots, the first slot opens the shuttle's menu
# and its Crew item the shuttle's crew list, read-only from the capital ship (the picture).
add_test(NAME headless_shuttle_crew_list_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_shuttle_crew_list_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/shuttle_crew_list_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    ${demo_career} -DKEYS=46,${wait_launch}0
    -DMOUSE=300:610,280,0/305:610,280,1/307:610,280,0/312:576,280,0/315:576,280,1/317:576,280,0/320:530,281,0/323:530,281,1/325:530,281,0
    "-DLOG_LINES=hotspot 36|hotspot 68|menu open \"SC-1 (SHUTTLE)\"|menu choose 1|menu open \"SC-1 CREW\""
    -DFRAME_MS=20 -DSHOT=330 -DFRAMES=333
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_shuttle_crew_list_640x480 PROPERTIES TIMEOUT 600)

# F9 once the launch is done: the external view at 640x480 and 1024x768 opens on its floating view (a
# camera that keeps its own bearing: here the capital ship is seen from its side) with its engine glow and
# the view's captions.
foreach(size 640x480 1024x768)
  add_test(NAME headless_external_view_screenshot_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_external_view_screenshot_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/external_view_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size}
      ${demo_career} -DKEYS=46,${wait_launch}67,0 -DFRAME_MS=20 -DSHOT=390 -DFRAMES=394
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_external_view_screenshot_${size} PROPERTIES TIMEOUT 600)
endforeach()

# A raider 300 units ahead of the capital ship, put there at the end of frame 300 (after the launch), and
# '/' takes it as the target: the cockpit's front view at 1024x768 shows the raider's hull in its target
# marker, with its labels, and the ship's guns firing at it.
string(REPEAT "0," 298 wait_put)
add_test(NAME headless_raider_ahead_screenshot_1024x768
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_raider_ahead_screenshot_1024x768
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/raider_ahead_1024x768.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=1024x768 -DPUT=300:2057:300,0,0
    ${demo_career} -DKEYS=46,${wait_put}53,0 -DFRAME_MS=20 -DSHOT=304 -DFRAMES=308
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_raider_ahead_screenshot_1024x768 PROPERTIES TIMEOUT 600)

# The same raider taken as the target, then the guns fired every other frame: at frame 330 the front view
# shows the raider ahead while the guns fire.
string(REPEAT "0,28," 30 guns_volleys)
add_test(NAME headless_guns_firing_screenshot_1024x768
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_guns_firing_screenshot_1024x768
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/guns_firing_1024x768.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=1024x768 -DPUT=300:2057:300,0,0
    ${demo_career} -DKEYS=46,${wait_put}53,0,${guns_volleys}0 -DFRAME_MS=20 -DSHOT=330 -DFRAMES=334
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_guns_firing_screenshot_1024x768 PROPERTIES TIMEOUT 600)

# A raider hurt to condition 30 burns: put ahead of the capital ship after the launch, it throws the fire
# sparks of a burning craft while it lives (at 640x480).
add_test(NAME headless_burning_raider_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_burning_raider_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/burning_raider_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DFRAMES=345 -DSHOT=340
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_burning_raider.cmake)
set_tests_properties(headless_burning_raider_640x480 PROPERTIES TIMEOUT 600)

# The space fight at 1024x768: a crippled, burning raider 600 units ahead of the capital ship, Tarsis
# Prime beyond it, is locked on and shot down by a missile while a raider of its wing goes for the
# capital ship; 12 frames after the kill the Locked view of the raider shows the break-up's fireball,
# shock ring, sparks and fragments, and the live wing raider with its engine trail, in front of the
# ringed planet and the nebula.
add_test(NAME headless_raider_kill_1024x768
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_raider_kill_1024x768
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/raider_kill_1024x768.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=1024x768 -DKILL=1 -DFRAMES=384 -DSHOT=380
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_burning_raider.cmake)
set_tests_properties(headless_raider_kill_1024x768 PROPERTIES TIMEOUT 600)

# The capital ship cloaks in play: F9 (the floating view of the ship) and Ctrl+C once the launch is done.
# "Cloak engaged" shows, the ship fades out under its shimmer, and 4.5 s later the floating view shows the
# empty sky where it flies (a cloaked ship is not drawn); the world dump at the end has it cloaked.
add_test(NAME headless_cloak_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_cloak_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/cloak_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output ${demo_career} -DKEYS=46,${wait_launch}67,0,0,0,446,0
    "-DDUMP_LINES=cloak 2 towed" -DFRAME_MS=20 -DSHOT=520 -DFRAMES=522
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_cloak_640x480 PROPERTIES TIMEOUT 600)

# The same raider put 600 units ahead after the launch (far enough that the capital ship has not reached
# it when '/' is typed, else the drifting hulk further on is nearer the nose); F9 three times (the
# external view, floating, reverse tactical, then locked) and '/' takes the raider as the target and the
# view's object: the Locked view of the raider at 1024x768 shows its hull in the middle, the capital ship
# passing by.
add_test(NAME headless_locked_raider_screenshot_1024x768
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_locked_raider_screenshot_1024x768
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/locked_raider_1024x768.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=1024x768 -DPUT=300:2057:600,0,0
    ${demo_career} -DKEYS=46,${wait_put}0,0,0,0,67,0,67,0,67,0,53,0 -DFRAME_MS=20 -DSHOT=340 -DFRAMES=344
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_locked_raider_screenshot_1024x768 PROPERTIES TIMEOUT 600)

# The demo start with the demo fight's first keys once the launch is done (throttle up, Q held while the
# capital ship turns toward where the raiders come from), then the nearest hostile craft selected (K),
# held (\\) and taken as the ship's own target (Ctrl+F), the main designation on the first missile type
# (Backspace) and the guns: at frame 2600 the cockpit's front view shows the target raider 4.6 km out in
# its marker above the sight, another craft on the left, the nebula behind, and the HUD's radar panel,
# weapon and lock read-outs. The runs continue the demo career, as C at the start menu needs one.
string(REPEAT "0," 1920 raiders_wait_close)
string(REPEAT "0,28," 25 raiders_guns)
set(raiders_keys "46,${wait_launch}0,0,0,0,0,78,0,78,0,78,0,16*950,${raiders_wait_close}37,0,43,0,433,0,0,0,14,0,${raiders_guns}0")
foreach(size 640x480 1024x768)
  add_test(NAME headless_raiders_screenshot_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_raiders_screenshot_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/raiders_in_view_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size}
      ${demo_career} -DKEYS=${raiders_keys} -DFRAME_MS=20 -DSHOT=2600 -DFRAMES=2604
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_raiders_screenshot_${size} PROPERTIES TIMEOUT 1800 COST 300)
endforeach()

# The demo scenario's fight path cut to its first eight seconds: I, the throttle, a turn, the cockpit view
# and volleys of the guns, the quit, the save and the resumed game, twice over: the runs must save,
# resume and repeat themselves byte for byte.
add_test(NAME headless_demo_fight_short
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_demo_fight_short -DREPEAT=1
    -DSHORT=1 -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_demo_fight.cmake)
set_tests_properties(headless_demo_fight_short PROPERTIES TIMEOUT 600 COST 100)

# The whole fight, with ORVAX_LONG_TESTS=ON (ORVAX_LONG_TESTS=1 ./test): the demo scenario played as a
# person would for five minutes of game time, then resumed from its saved game, twice over. Long: 15000
# frames drawn on llvmpipe in each of the two played runs.
if(ORVAX_LONG_TESTS)
  add_test(NAME headless_demo_fight
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_demo_fight -DREPEAT=1
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_demo_fight.cmake)
  set_tests_properties(headless_demo_fight PROPERTIES TIMEOUT 3600 COST 2000 LABELS long)
endif()

# The game's sound headless: the capture and the channel log of the demo's first frames, then a run on
# OpenAL's null output and one without any output.
add_test(NAME headless_sound
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_sound
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_sound.cmake)
set_tests_properties(headless_sound PROPERTIES TIMEOUT 600)

# A saved game on the demo planet's landing field, restored: the surface pass draws the terrain around it.
add_test(NAME headless_surface_screenshot
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_surface_screenshot
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/surface_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_surface.cmake)
set_tests_properties(headless_surface_screenshot PROPERTIES TIMEOUT 600)

# The craft on the demo planet's landing field stays on its pad; Alt+E sets the commander on the ground
# beside it, unhurt. Left in the air over the pad, the craft holds its place until he is back aboard.
add_test(NAME headless_surface_ground
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_surface_ground
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_surface_ground.cmake)
set_tests_properties(headless_surface_ground PROPERTIES TIMEOUT 900)

# The capital ship's planetfall onto TarsisPrime braked into the hover by keys: it came in at its ceiling over
# the map's middle; Z lowers it in the hover and `,` does not; Ctrl+E lands it unhurt with its engines
# stopped under the autopilot, where F alone leaves it and Ctrl+A, 2 and F, or Ctrl+E, lift it off.
add_test(NAME headless_hover_landing
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_hover_landing
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_hover_landing.cmake)
set_tests_properties(headless_hover_landing PROPERTIES TIMEOUT 900)

# The ground-detail options of qxconfig.ini, each off in its own run on the demo planet's landing field
# with the commander on foot: fewer draws than with both on.
add_test(NAME headless_ground_detail
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_ground_detail
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_ground_detail.cmake)
set_tests_properties(headless_ground_detail PROPERTIES TIMEOUT 900)

# A surface start saved with its surface objects, restored and played for 300 frames; '[' (26) raises
# the information panel's range to the planet map in the front view (F1, 59), which the screenshot
# shows with the sector grid.
string(REPEAT "0," 12 wait_restore)
string(REPEAT "26,0," 10 raise_range)
add_test(NAME headless_surface_restore_300
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_surface_restore_300
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/surface_map_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DREGION=TarsisPrime -DPLANET=tarsisprime
    ${demo_career} -DKEYS=46,${wait_restore}59,0,${raise_range}26 -DFRAMES=300 -DSHOT=60 "-DOBJECT=model DJP" -DCOUNT=4
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_surface_restore.cmake)
set_tests_properties(headless_surface_restore_300 PROPERTIES TIMEOUT 900)

# A start in the demo gas giant's cloud tops: the surface pass draws the bands in place of the ground.
add_test(NAME headless_gas_giant
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_gas_giant
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/gas_giant_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DREGION=CorvaneMajor -DPLANET=corvanemajor
    ${demo_career} -DKEYS=46 -DFRAMES=40 -DSHOT=36 "-DOBJECT=model KSTRIDER" -DCOUNT=1 -DPASS=DrawGasGiant
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_surface_restore.cmake)
set_tests_properties(headless_gas_giant PROPERTIES TIMEOUT 600)

# Alt+S once the launch is done: the tactical-operations screen over Tarsis, its grid grown whole after
# 36 frames of 20 ms (the world dump at frame 330 has its line); then = with the cursor at the centre
# zooms in 13 times onto the planet, the cursor goes to the craft that now stand apart beside it, and =
# zooms in on them and 3 times more: the picture has their marks and labels apart, at 640x480 and
# 1024x768 (at 640x480, where the same labels take more of the screen, once more about a point between
# the station and the ship).
string(REPEAT "13,0," 13 zoom_13)
string(REPEAT "13,0," 3 zoom_3)
foreach(size 640x480 1024x768)
  if(size STREQUAL "640x480")
    set(last_zoom M270:250,13,0,)
    set(end_view "8192.0;18")
  else()
    set(last_zoom "")
    set(end_view "16384.0;17")
  endif()
  add_test(NAME headless_tacops_screenshot_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_tacops_screenshot_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/tacops_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size}
      ${demo_career} -DKEYS=46,${wait_launch}231,0,W40,M320:240,${zoom_13}M394:25,13,0,M320:240,${zoom_3}${last_zoom}0
      -DFRAME_MS=20 -DSHOT=383 -DFRAMES=386 "-DEND_VIEW=${end_view}"
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_tacops.cmake)
  set_tests_properties(headless_tacops_screenshot_${size} PROPERTIES TIMEOUT 600)
endforeach()

# The tactical-operations screen opened on TarsisPrime at frame 300, once the launch is done: the planet map
# 260 frames of 20 ms later, its terrain regions typed out and its zones flown in, at 640x480 and 1024x768.
foreach(size 640x480 1024x768)
  add_test(NAME headless_tacops_planet_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_tacops_planet_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/tacops_planet_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size}
      ${demo_career} -DKEYS=46 -DFRAME_MS=20 -DOPEN=300 -DSHOT=560 -DFRAMES=565
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_tacops_planet.cmake)
  set_tests_properties(headless_tacops_planet_${size} PROPERTIES TIMEOUT 600)
endforeach()
# The tactical screen worked by the mouse, once = has zoomed in on the craft about the player (as in the
# run above): a left drag pans, a right drag turns the view, a click zooms in, then the bar's MENU,
# WAYPOINT and VIDEO buttons open page 2 and the target window.
foreach(size 640x480 1024x768)
  if(size STREQUAL "640x480")
    set(menu 30,472)
    set(waypoint 90,472)
    set(video 30,458)
    set(s 1)
  else()
    set(menu 48,755)
    set(waypoint 144,755)
    set(video 48,733)
    set(s 2)
  endif()
  math(EXPR a "160 * ${s}")
  math(EXPR b "180 * ${s}")
  math(EXPR c "200 * ${s}")
  math(EXPR d "240 * ${s}")
  # The pan's end: at 640x480, where the panels of page 2 take more of the screen, the drag takes the
  # station's marks up clear of them.
  if(size STREQUAL "640x480")
    set(pan_end 320,60)
  else()
    set(pan_end ${d},${b})
  endif()
  add_test(NAME headless_tacops_mouse_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_tacops_mouse_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/tacops_mouse_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size}
      ${demo_career} -DKEYS=46,${wait_launch}231,0,M320:240,${zoom_13}M394:25,13,0,M320:240,${zoom_3}0
      "-DMOUSE=340:${c},${a},0/343:${c},${a},1/346:${pan_end},1/348:${pan_end},0/351:${a},${a},0/352:${a},${a},2/354:${d},${a},2/356:${d},${a},0/358:${d},${c},0/360:${d},${c},1/362:${d},${c},0/364:${menu},0/366:${menu},1/368:${menu},0/370:${waypoint},0/372:${waypoint},1/374:${waypoint},0/376:${video},0/378:${video},1/380:${video},0/382:${d},${a},0"
      "-DLOG_LINES=hotspot 1|hotspot 11|hotspot 2" "-DDUMP_LINES=flags 0xff filter 0x7f7ffd page 2 click 0 group 0 launch 0"
      -DFRAME_MS=20 -DSHOT=386 -DFRAMES=388
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_tacops_mouse_${size} PROPERTIES TIMEOUT 600)
endforeach()
# Alt+S once the launch is done, Space hiding the markers and their labels (at the opening zoom they
# stand one over another at the centre), the cursor then resting on the contacts in the middle of the
# map: the hover list beside it names every contact within reach (the picture).
add_test(NAME headless_tacops_hover_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_tacops_hover_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/tacops_hover_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    ${demo_career} -DKEYS=46,${wait_launch}231,0,57,0 -DMOUSE=300:321,241,0/310:320,240,0
    -DFRAME_MS=20 -DSHOT=325 -DFRAMES=328
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_tacops_hover_640x480 PROPERTIES TIMEOUT 600)
# The tactical screen's picks and drags in a game: a click on a contact opens its object menu, then the
# drags pan, turn and zoom the view (the debug log and the world dump's tacops line show it).
add_test(NAME headless_tacops_click
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_tacops_click
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_tacops_click.cmake)
set_tests_properties(headless_tacops_click PROPERTIES TIMEOUT 600)
# Questions once the launch is done (the first message of the game holds the strip some 350 frames, so
# the answers wait 400): Alt+Q, then Y once the question shows, leaves the game without saving, and Q at
# the start menu ends the process before the frame limit; the
# pause waits frame by frame for a key (A ends it, and H after it is read again), and the frame limit's
# close request
# ends a pause that no key ends.
foreach(run quit_yes pause_key pause_close)
  if(run STREQUAL "quit_yes")
    set(keys "46,${wait_launch}216,W400,21,W30,16")
    set(lines "question 18 answered yes|Leaving game_update: result 3")
    set(early TRUE)
  elseif(run STREQUAL "pause_key")
    set(keys "46,${wait_launch}69,W400,30,W5,35")
    set(lines "question 2 withdrawn|key 35")
    set(early FALSE)
  else()
    set(keys "46,${wait_launch}69")
    set(lines "question 2 withdrawn")
    set(early FALSE)
  endif()
  add_test(NAME headless_question_${run}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_question_${run} -DKEYS=${keys} -DFRAMES=900
      "-DLOG_LINES=${lines}" -DENDS_EARLY=${early}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_questions.cmake)
  set_tests_properties(headless_question_${run} PROPERTIES TIMEOUT 900)
endforeach()

# Esc after '/' took the drifting hulk ahead: the orders menu of the target, or the notice that it takes
# no orders, centred on the screen.
add_test(NAME headless_orders_menu_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_orders_menu_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/orders_menu_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    ${demo_career} -DKEYS=46,${wait_launch}59,0,53,0,1,0 "-DLOG_LINES=menu open \"" "-DDUMP_LINES=entry_mode 1"
    -DFRAME_MS=20 -DSHOT=300 -DFRAMES=303
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_orders_menu_640x480 PROPERTIES TIMEOUT 600)

# The start menu's C key: in a fresh directory the career screen of ten empty profiles; with the demo
# career saved as profile 0 the demo scenario, where Alt+G opens the save-game screen and a slot written
# there with an empty name (clicks on slot 1 and the dialog's yes) is listed afterwards.
add_test(NAME headless_career_new
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_career_new
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/career_new_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480
    -DKEYS=46 "-DLOG_LINES=Initializing frontend with 27" -DFRAME_MS=20 -DSHOT=25 -DFRAMES=30
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_career_new PROPERTIES TIMEOUT 600)
add_test(NAME headless_career_save_slot
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_career_save_slot
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/career_save_slot_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480
    -DCOMMANDER_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/support/demo_career.txt
    -DAFTER_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/support/list_slots.txt "-DAFTER_LINES=slot 1 \"SAVED GAME\" selectable 1"
    -DKEYS=46,${wait_launch}234,0 "-DLOG_LINES=Initializing frontend with 25"
    "-DMOUSE=300:400,120,0/305:400,120,1/307:400,120,0/312:280,265,0/320:280,265,1/322:280,265,0"
    "-DDUMP_LINES=region 1 TARSISZ" -DFRAME_MS=20 -DSHOT=318 -DFRAMES=340
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_career_save_slot PROPERTIES TIMEOUT 600)
# A new career through the character creation form: C, the first empty profile row and YES, a typed
# name, the carrier class picked through its arrow's pop-up, and OK. The picture is the form just before
# OK (headless_career_new_play goes on through the Miscon into play).
string(REPEAT "0," 30 wait_career_rows)
add_test(NAME headless_career_form
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_career_form
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/career_form_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480
    -DKEYS=46,${wait_career_rows}L160:92,0,0,0,L160:441,0,0,0,0,TADA,0,L282:210,0,0,L330:216,0,0,L160:268,0,TVALOR,0,0,0,L420:395,0
    -DFRAME_MS=20 -DSHOT=59 -DFRAMES=62
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_career_form PROPERTIES TIMEOUT 600)

# I at the start menu: the instant-action list (the picture), a click on the IA01 row and one on accept
# fly the interceptor from GALCOMHQ in EARTHZ.
add_test(NAME headless_instant_action
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_instant_action
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/instant_action_list_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480 -DKEYS=23
    "-DMOUSE=30:100,85,0/35:100,85,1/37:100,85,0/45:90,440,0/48:90,440,1/50:90,440,0"
    "-DLOG_LINES=Initializing frontend with 10|Entering restart()"
    "-DDUMP_LINES=region 7 EARTHZ|  object 0 \"FC\" model ICMK2.3D " -DFRAME_MS=20 -DSHOT=25 -DFRAMES=80
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_instant_action PROPERTIES TIMEOUT 600)
# The same instant action flown for a minute with the keys of the fight: it goes on until the run ends,
# and the headquarters station leaves the raiders to the interceptor.
add_test(NAME headless_instant_action_played
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_instant_action_played
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_instant_action_played.cmake)
set_tests_properties(headless_instant_action_played PROPERTIES TIMEOUT 900)
# The same fight won by hand: K, Ctrl+F and Ctrl+A take the interceptor after the nearest raider, and
# volleys of Enter destroy it before the interceptor is lost.
add_test(NAME headless_instant_action_kill
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_instant_action_kill -DFRAMES=1300
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_instant_action_kill.cmake)
set_tests_properties(headless_instant_action_kill PROPERTIES TIMEOUT 900)
# The same fight's missile lock under the autopilot's pursuit: K, Ctrl+F and Ctrl+A bring the raider to
# the interceptor's nose, where the designation tracks and locks it, and Space launches an Analog at it.
add_test(NAME headless_instant_action_lock
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_instant_action_lock -DFRAMES=780
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_instant_action_lock.cmake)
set_tests_properties(headless_instant_action_lock PROPERTIES TIMEOUT 900)
# The same fight with no Enter: the autopilot, after the craft's own target, fires the guns; Space
# launches the interceptor's two missiles, and with the autopilot off again its guns are quiet.
add_test(NAME headless_instant_action_autopilot_fire
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_instant_action_autopilot_fire -DFRAMES=1300
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_instant_action_autopilot_fire.cmake)
set_tests_properties(headless_instant_action_autopilot_fire PROPERTIES TIMEOUT 900)
# The interceptor's guns in the instant action: once the launch camera is over, Backspace arms them and
# Enter fires one volley. In the frame the rounds leave, the cockpit's front view shows them as two
# streaks running in from the wing guns toward the middle of the view, and the chase view (F9) shows
# them flying off ahead of the craft, the muzzle flashes at its guns.
foreach(view cockpit chase)
  if(view STREQUAL "chase")
    set(view_keys 67,W2,)
    set(shot 151)
  else()
    set(view_keys "")
    set(shot 148)
  endif()
  math(EXPR frames "${shot} + 3")
  add_test(NAME headless_gun_rounds_${view}_640x480
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_gun_rounds_${view}_640x480
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/gun_rounds_${view}_640x480.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480
      -DKEYS=23,W10,28*1,W130,${view_keys}14,W3,28,0 -DFRAME_MS=50 -DSHOT=${shot} -DFRAMES=${frames}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_gun_rounds_${view}_640x480 PROPERTIES TIMEOUT 600)
endforeach()
# The weapon read-out at 640x480 and 1024x768 of the craft a player flies from the start menu, Backspace
# once the launch is done: the instant action's interceptor (50 ms a frame) and a new elite force pilot's
# Raptor, made through the form as headless_new_career_efp makes it. Each shows its missile's class code
# and its whole name beside the sight. The third is the demo carrier's first fighter, whose stores come
# from the carrier's loadout: launched through the Command Craft menus as headless_fighter_launch_640x480
# launches it, then flown through the Diagnostics Menu's Switch To (cheat mode). The menus stand at the
# screen's right edge in pixels, so their points differ by size.
string(REPEAT "0," 18 wait_profile_rows)
set(carrier_fighter_640x480 L470:226,W9,L470:316,W9,L460:89,W9,L460:161,W19,L610:262,W9,L500:122,W9,L460:46)
set(carrier_fighter_1024x768 L506:229,W9,L506:316,W9,L500:99,W9,L500:171,W19,L610:262,W9,L525:117,W9,L500:44)
foreach(size 640x480 1024x768)
  add_test(NAME headless_weapon_readout_interceptor_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_weapon_readout_interceptor_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/weapon_readout_interceptor_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size}
      -DKEYS=23,W10,L100:85,W10,L90:440,W140,14,W5 "-DDUMP_LINES=region 7 EARTHZ|  object 0 \"FC\" model ICMK2.3D "
      -DFRAME_MS=50 -DSHOT=170 -DFRAMES=172 -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_weapon_readout_interceptor_${size} PROPERTIES TIMEOUT 600)
  add_test(NAME headless_weapon_readout_raptor_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_weapon_readout_raptor_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/weapon_readout_raptor_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size}
      -DKEYS=46,${wait_profile_rows}L160:92,W3,TNEW_EFP,W3,L282:145,W3,L330:169,W3,L420:395,W11,L170:85,W13,L90:440,0,W300,14,W5
      "-DDUMP_LINES=region 7 EARTHZ|  object 0 \"FC\" model RAPTOR.3D " -DFRAME_MS=20 -DSHOT=415 -DFRAMES=418
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_weapon_readout_raptor_${size} PROPERTIES TIMEOUT 600)
  add_test(NAME headless_weapon_readout_carrier_fighter_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_weapon_readout_carrier_fighter_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/weapon_readout_carrier_fighter_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size} ${demo_career} "-DSWITCHES=-w1|-n|-opt_cheat"
      -DKEYS=46,W298,L610:316,W9,L525:277,W9,${carrier_fighter_${size}},W2,M320:240,W3,14
      "-DLOG_LINES=menu open \"MISSILE LOADOUT\"|msg:8:FIGHTER LAUNCHED:|menu open \"SWITCH TO\" items 50"
      "-DDUMP_LINES=player slot 1 \"FC-1\"" -DFRAME_MS=20 -DSHOT=424 -DFRAMES=427
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_weapon_readout_carrier_fighter_${size} PROPERTIES TIMEOUT 600)
endforeach()
# The instant-action list by keys: Enter takes the selected row; with the cheat keys the third raider
# destroyed ends the scenario.
add_test(NAME headless_instant_action_keys
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_instant_action_keys
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_instant_action_keys.cmake)
set_tests_properties(headless_instant_action_keys PROPERTIES TIMEOUT 600)
# C in a fresh directory: the form's steps of headless_career_form, whose OK leads to the Miscon (the
# picture: the demo scenario's description after a click on its row), whose accept flies the new carrier
# from GALCOMHQ in EARTHZ. Before the choice, still docked there, F4 opens the Tradcom, whose first row's
# BUY and SELL buy a seeker missile for 6000 and sell it back for 5107 (the station's sale spread), and F5
# goes back to the Miscon, whose accept still launches the career (ExitOption 1).
add_test(NAME headless_career_new_play
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_career_new_play
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/career_new_miscon_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480
    -DKEYS=46,${wait_career_rows}L160:92,0,0,0,L160:441,0,0,0,0,TADA,0,L282:210,0,0,L330:216,0,0,L160:268,0,TVALOR,0,0,0,L420:395,0,0,0,0,0,0,0,0,0,0,0,62*3,0,0,0,L433:117,0,L481:117,0,63*3,0,0,0,L170:85,0,0,0,0,0,0,0,0,0,0,0,0,0,L90:440,0
    "-DLOG_LINES=Initializing frontend with 27|Exit_option is 1|Entering restart() @ 'GALCOMHQ'"
    "-DDUMP_LINES=region 7 EARTHZ|  object 0 \"COMMAND CRAFT\" model KSTRIDER.3D |commander experience 0 credits 74305 "
    -DFRAME_MS=20 -DSHOT=92 -DFRAMES=152 -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_career_new_play PROPERTIES TIMEOUT 600)
# A new career played from the start menu through a trade at headquarters' Tradcom, the ship's computer,
# a fight, a fighter's launch, the tactical display, a walk on foot and a planetfall, saved from the
# save-game screen, then continued by a second run from its restored world.
add_test(NAME headless_career_run
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_career_run
    -DLIST_SLOTS=${CMAKE_CURRENT_SOURCE_DIR}/support/list_slots.txt
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_career_run.cmake)
set_tests_properties(headless_career_run PROPERTIES TIMEOUT 900)
# The Navitron's pick of each charted system, taken by the course and the hyperspace jump: TARSIS from
# headquarters, VELAN, ORUNA and CORVANE (beyond Oruna's gate) from Tarsis Dock (the Navitron's map
# centred on the ship's system). The Corvane run's picture: the map with Corvane picked, the current
# location reading TARSIS. The Tarsis run then docks at Tarsis Dock with Alt+D: the Navitron opened from
# the docking's Logistix reads the current location TARSIS (found by the docking's report code), no
# longer headquarters' EARTH.
foreach(course "tarsis|EARTH|275:255|EARTHZ|TARSISZ|1 TARSISZ|navitron_dock_tarsis_640x480.png|2053"
    "velan|TARSIS|265:195|TARSISZ|VELANZ|2 VELANZ|"
    "oruna|TARSIS|425:325|TARSISZ|ORUNAZ|3 ORUNAZ|"
    "corvane|TARSIS|485:355|TARSISZ|CORVANEZ|5 CORVANEZ|navitron_corvane_640x480.png")
  string(REPLACE "|" ";" parts "${course}")
  list(GET parts 0 name)
  list(GET parts 1 start)
  list(GET parts 2 click)
  list(GET parts 3 from)
  list(GET parts 4 to)
  list(GET parts 5 region)
  list(GET parts 6 picture)
  set(reference)
  if(picture)
    set(reference -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/${picture}
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output)
  endif()
  list(LENGTH parts count)
  if(count GREATER 7)
    list(GET parts 7 dock)
    list(APPEND reference -DDOCK=${dock})
  endif()
  add_test(NAME headless_navitron_course_${name}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_navitron_course_${name}
      -DCAREER=${CMAKE_CURRENT_SOURCE_DIR}/support/demo_career.txt -DSTART=${start} -DCLICK=${click}
      -DFROM=${from} -DTO=${to} "-DREGION=${region}" ${reference}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_navitron_course.cmake)
  set_tests_properties(headless_navitron_course_${name} PROPERTIES TIMEOUT 600)
endforeach()
# A new career's first game closed with the window, continued with C where it ended; Alt+Q saves nothing.
add_test(NAME headless_career_continue
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_career_continue
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_career_continue.cmake)
set_tests_properties(headless_career_continue PROPERTIES TIMEOUT 900)

# A career saved while it flies on and continued in fresh processes (through ORVAX_TEST_RESTORE and with C):
# 1000 frames on, their worlds are the same text as the saver's, the commander's clocks included.
add_test(NAME headless_save_resume
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_save_resume
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_save_resume.cmake)
set_tests_properties(headless_save_resume PROPERTIES TIMEOUT 600)

# A career saved under the autopilot with the speed setting 0, continued with C, flies on as the saver did.
add_test(NAME headless_save_flight
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_save_flight
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_save_flight.cmake)
set_tests_properties(headless_save_flight PROPERTIES TIMEOUT 600)

# The autopilot's A/P lamp blinks green in a career continued from a save made under the autopilot, and
# stays dark once Ctrl+A switches it off.
add_test(NAME headless_autopilot_lamp
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_autopilot_lamp -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_autopilot_lamp.cmake)
set_tests_properties(headless_autopilot_lamp PROPERTIES TIMEOUT 600)

# The same lamp with real keys in a window (the play harness): Ctrl+A typed with the Control key held
# lights it, blinking green, and Ctrl+A again puts it out.
add_test(NAME play_autopilot_lamp
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/play_autopilot_lamp -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/play_autopilot_lamp.cmake)
set_tests_properties(play_autopilot_lamp PROPERTIES TIMEOUT 600)

# Without a sound device the game says once that sound is off, and why.
add_test(NAME headless_sound_off
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_sound_off -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_sound_off.cmake)
set_tests_properties(headless_sound_off PROPERTIES TIMEOUT 300)

# A new career of each kind the form offers, made from the start menu with the form's defaults but for the
# caste and career (and a commander who starts at Tarsis Dock), played, saved with Alt+G and continued; a
# window closed on the form makes none; a career left with Alt+Q before its first save starts again with C.
# The form's typing goes to the field that shows the caret as the asset-name field comes and goes, its
# OK refuses an asset the game makes no craft of, and without a name it just leaves the form open.
foreach(kind commander commander_tarsis efp sfm psp mrn close quit typing no_craft no_name)
  add_test(NAME headless_new_career_${kind}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
      -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_new_career_${kind}
      -DKIND=${kind} -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_new_careers.cmake)
  set_tests_properties(headless_new_career_${kind} PROPERTIES TIMEOUT 900)
endforeach()

# The start menu's R and N: a slot that Alt+G wrote loaded from the restore screen, and a career started
# on a second profile from the new-career screen.
add_test(NAME headless_career_profiles
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_career_profiles
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_career_profiles.cmake)
set_tests_properties(headless_career_profiles PROPERTIES TIMEOUT 900)

# Without "-n" both logo videos play before the start menu; with it none.
add_test(NAME headless_logo_videos
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DLOG=${CMAKE_CURRENT_BINARY_DIR}/headless_logo_videos.log -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_logo_videos.cmake)
set_tests_properties(headless_logo_videos PROPERTIES TIMEOUT 600)

# On foot the commander fires his pistol with Enter and throws a fragmentation grenade with 7 (a round
# in the world dump and its picture; the throw and the blast in the debug log).
add_test(NAME headless_on_foot_fire
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_on_foot_fire
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DREFERENCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/onfoot/reference
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_on_foot_fire.cmake)
set_tests_properties(headless_on_foot_fire PROPERTIES TIMEOUT 900)

# On the planet's ground the commander designates the craft with Ctrl+P, looks around with the middle
# button, puts the DIE headgear on and steps it to the night view, and arms the TDU on the craft (the
# world dumps on the way and the picture of the DIE mask).
add_test(NAME headless_foot_sight
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_foot_sight
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DREFERENCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/onfoot/reference
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_foot_sight.cmake)
set_tests_properties(headless_foot_sight PROPERTIES TIMEOUT 900)

# The commander saved on foot with his pistol loaded: restored and saved again, the same file and gear.
add_test(NAME headless_foot_restore
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_foot_restore
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_foot_restore.cmake)
set_tests_properties(headless_foot_restore PROPERTIES TIMEOUT 900)

# Docking in the demo: once the launch is done, Tarsis Dock is put 300 m ahead, '/' takes it as the target
# and Alt+D docks there. The play id of the docking prepares the crew, which shows the Logistix before
# flight resumes (the first picture); F4 on it opens the Tradcom of the station (the second), whose
# market the docking made the current one: the station's stock and prices.
foreach(run "logistix;0;325;330" "tradcom;W10,62*3,W10;340;345")
  list(GET run 0 screen)
  list(GET run 1 more_keys)
  list(GET run 2 shot)
  list(GET run 3 frames)
  add_test(NAME headless_dock_${screen}_640x480
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_dock_${screen}_640x480
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/dock_${screen}_640x480.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480 -DPUT=300:2053:300,0,0
      ${demo_career} -DKEYS=46,${wait_put}53,0,232,0,${more_keys} "-DLOG_LINES=Initializing frontend with 5"
      -DFRAME_MS=20 -DSHOT=${shot} -DFRAMES=${frames} -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_dock_${screen}_640x480 PROPERTIES TIMEOUT 600)
endforeach()

# Docking at Tarsis Dock as the README's Travel section teaches it, from the demo career with nothing put
# in place: once the launch is done '.' three times takes the station as the target (the radar's third
# contact), Ctrl+F and Ctrl+A turn the ship round and bring it within some 10 km of the station, where the
# autopilot holds it; Ctrl+A off, 5 takes it in at some 400 units a second, 0 at R 2.6 stops it near R 1,
# 4 (in the hover, 40 units a second) takes it on, and Alt+D at R 0.4, inside the docking range (500
# beyond both hulls), docks: the crew's preparation shows the Logistix.
add_test(NAME headless_dock_flown_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_dock_flown_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/dock_logistix_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480 ${demo_career}
    -DKEYS=46,W290,0,52,W3,52,W3,52,W3,433,W3,430,W3500,430,W3,6,W1056,11,W700,5,W800,232,W5
    "-DLOG_LINES=designation 0 target TER/MIL TARSIS DOCK|Initializing frontend with 5"
    -DFRAME_MS=20 -DSHOT=6401 -DFRAMES=6406 -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_dock_flown_640x480 PROPERTIES TIMEOUT 900)

# A tow to a station on its way in the demo career, due before the game's first minute: its arrival is
# asked once the launch is done, and Y (yes) takes the capital ship to the nearest friendly base that
# qualifies, Tarsis Dock in TARSISZ (the world dump: the ship by the dock), where it docks: the crew's
# preparation shows the Logistix (the docking's picture).
add_test(NAME headless_tow_arrival_640x480
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_tow_arrival_640x480
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/dock_logistix_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=640x480
    "-DCOMMANDER_SCRIPT=${CMAKE_CURRENT_SOURCE_DIR}/support/demo_career.txt|${CMAKE_CURRENT_SOURCE_DIR}/game/tow_due.txt"
    -DKEYS=46,W450,21,W150,21,0 "-DLOG_LINES=question 3 answered yes|Initializing frontend with 5"
    "-DDUMP_LINES=region 1 TARSISZ\n|  object 0 \"COMMAND CRAFT\" model KSTRIDER.3D race 1 caste 4 life -128 visible 0 pos 1333" -DFRAME_MS=20 -DSHOT=690
    -DFRAMES=700 -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_tow_arrival_640x480 PROPERTIES TIMEOUT 600)

# The commander on foot at 1024x768: out of the craft beside the capital ship, the jetpack flown up with
# W and F held, then F9 three times: the locked chase view shows him in flight.
add_test(NAME headless_on_foot_chase_1024x768
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_on_foot_chase_1024x768
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/onfoot/reference/on_foot_chase_1024x768.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=1024x768 ${demo_career}
    "-DKEYS=46,${wait_launch}218,W250,17*150,33*150,W60,67,0,67,0,67" -DFRAME_MS=20 -DSHOT=620 -DFRAMES=625
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_on_foot_chase_1024x768 PROPERTIES TIMEOUT 600)

# The commander on foot beside the capital ship at 640x480 and 1024x768, 50 ms a frame: Alt+E once the
# launch is done, then 15 s for the jetpack's charge to reach half: the fuel gauges at the jetpack icon's
# sides stand half full with their numbers beside the icon's label, not over it.
foreach(size 640x480 1024x768)
  add_test(NAME headless_jetpack_gauge_${size}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
      -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_jetpack_gauge_${size}
      -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/onfoot/reference/jetpack_gauge_${size}.png
      -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=${size} ${demo_career}
      -DKEYS=46,W120,218,W300 -DFRAME_MS=50 -DSHOT=425 -DFRAMES=428
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
  set_tests_properties(headless_jetpack_gauge_${size} PROPERTIES TIMEOUT 600)
endforeach()

# The Tradcom of Tarsis Dock as the docking above opens it (F4 on the Logistix), at 1024x768.
add_test(NAME headless_dock_tradcom_1024x768
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_dock_tradcom_1024x768
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/dock_tradcom_1024x768.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DRESOLUTION=1024x768 -DPUT=300:2053:300,0,0
    ${demo_career} -DKEYS=46,${wait_put}53,0,232,0,W10,62*3,W10 -DFRAME_MS=20 -DSHOT=340 -DFRAMES=345
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_dock_tradcom_1024x768 PROPERTIES TIMEOUT 600)

# The runs above that compare no picture draw through the recording device: the same keys played on
# OpenGL and on it leave the same world, effects and saved game.
add_test(NAME headless_render_devices
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_render_devices
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_render_devices.cmake)
set_tests_properties(headless_render_devices PROPERTIES TIMEOUT 600)

# The wounded commander runs to the landing field's supply platform, opens its menu and is treated:
# his life restored stage by stage in game time, the platform's wait started.
add_test(NAME headless_supply_heal
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_supply_heal
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_supply_heal.cmake)
set_tests_properties(headless_supply_heal PROPERTIES TIMEOUT 900)

# The target page on Tarsis Dock while the autopilot turns the ship toward it (headless_target_station.cmake).
add_test(NAME headless_target_station
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_target_station
    -DFRAMES=360 -DMAX_ANISOTROPIC=0
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_target_station.cmake)
set_tests_properties(headless_target_station PROPERTIES TIMEOUT 900)

# Pause once the launch is done: the view stays as the game left it, the pause message over it, until a
# key (A) ends the pause (the question waits for the game's first messages, as in headless_question_pause_key). The screenshot is taken while the game waits; the picture it shows was drawn
# before the wait, so the run rasterises every frame.
add_test(NAME headless_pause_view
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_pause_view
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/pause_view_640x480.png
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output -DHEADLESS_RENDER=gl
    ${demo_career} -DKEYS=46,${wait_launch}69,W400,30 "-DLOG_LINES=question 2 withdrawn" -DFRAME_MS=20 -DSHOT=650
    -DFRAMES=720 -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_menu_screenshot.cmake)
set_tests_properties(headless_pause_view PROPERTIES TIMEOUT 600)

# The play runs: the game in a window of an X server of its own, played with real X input through the play
# harness (tests/support/play_window.sh), for the roads whose input path the hooks above go round.
foreach(play screen_key_tap free_look continue_view)
  add_test(NAME play_${play}
    COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
      -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/play_${play}
      -P ${CMAKE_CURRENT_SOURCE_DIR}/game/play_${play}.cmake)
  set_tests_properties(play_${play} PROPERTIES TIMEOUT 600)
endforeach()

# The switch keys tapped on the way to a new career's first launch, after the name was typed on the form.
add_test(NAME play_first_career_taps
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/play_first_career_taps -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -DREFERENCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/game/reference
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/play_first_career_taps.cmake)
set_tests_properties(play_first_career_taps PROPERTIES TIMEOUT 600)

# One click on the EXIT of a new career's Miscon, before the scenario is chosen: the quit question alone.
add_test(NAME play_miscon_exit
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/play_miscon_exit -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -DREFERENCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}/game/reference
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/play_miscon_exit.cmake)
set_tests_properties(play_miscon_exit PROPERTIES TIMEOUT 600)

# The restore screen's rows keep their names and highlights once the pointer has passed over them.
add_test(NAME play_restore_labels
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DCOMPARE=$<TARGET_FILE:orvax-compare-reference> -DGAME_DIR=${PROJECT_BINARY_DIR}/game
    -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/play_restore_labels -DOUTPUT_DIR=${PROJECT_BINARY_DIR}/test-output
    -DREFERENCE=${CMAKE_CURRENT_SOURCE_DIR}/game/reference/play_restore_labels.png
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/play_restore_labels.cmake)
set_tests_properties(play_restore_labels PROPERTIES TIMEOUT 600)


# A career closed on the outside view's Tactical view of its ship continues with C on the Locked view of
# that ship.
add_test(NAME headless_continue_view
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_continue_view
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_continue_view.cmake)
set_tests_properties(headless_continue_view PROPERTIES TIMEOUT 600)

# A new career's first minutes at GALCOMHQ in EARTHZ: the craft of TARSISZ speak to nobody there.
add_test(NAME headless_career_broadcasts
  COMMAND ${CMAKE_COMMAND} -DORVAX=$<TARGET_FILE:orvax> -DTOOL=$<TARGET_FILE:orvax-tool>
    -DGAME_DIR=${PROJECT_BINARY_DIR}/game -DWORK_DIR=${CMAKE_CURRENT_BINARY_DIR}/headless_career_broadcasts
    -P ${CMAKE_CURRENT_SOURCE_DIR}/game/headless_career_broadcasts.cmake)
set_tests_properties(headless_career_broadcasts PROPERTIES TIMEOUT 600)
