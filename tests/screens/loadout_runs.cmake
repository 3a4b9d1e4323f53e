# The Tactical loadout through orvax-tool in a copy of the built game directory: commander-script's
# ordnance lists, loading and unloading, the replacement check and the replacement on the demo carrier,
# and the page run whole by the screen driver (the capital ship's probe list through the bar).
# Variables: TOOL, GAME_DIR, WORK_DIR.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_line.cmake)

# Fighter 1's weapons: one loaded and taken out again; nothing left to unload; ten loaded leave no room.
# The new game fills the mine bays and six probe slots.
file(WRITE ${WORK_DIR}/loadout.script "class KSTRIDER.3D
new-game 0
set stock 260 3
set fighters.stores 0 0 9999
set fighters.stores 0 1 9999
ordnance 1 0
ordnance-load 260
ordnance-unload 260
ordnance-unload 260
set fighters.stores 0 0 257
set fighters.stores 0 1 257
set fighters.stores 0 2 257
set fighters.stores 0 3 257
set fighters.stores 0 4 257
set fighters.stores 0 5 257
set fighters.stores 0 6 257
set fighters.stores 0 7 257
set fighters.stores 0 8 257
set fighters.stores 0 9 257
ordnance 1 0
ordnance-load 260
ordnance 0 0 2
set unlimited_stores 1
ordnance 0 0 1
")
run_tool(commander-script loadout.script)
expect_line("item 260 \"ATA LASER GUN MK4\" stock  3 loaded 0")
expect_line("loaded 1 stock 2")
expect_line("loaded 0 stock 3")
expect_line("NOTHING TO UNLOAD")
expect_line("slots \"FC1 WEAPON SLOTS\" 0/10")
expect_line("INSUFFICIENT BAY SPACE")
expect_line("slots \"CC MINE SLOTS\" 0/10")
expect_line("item 196 \"PANEL MK3\" stock UNLIMITED loaded 2")
expect_line("slots \"CC PROBE SLOTS\" 4/10")

# A destroyed fighter: no replacement in the stores, then one and a free bay: the button, and the
# replacement takes the item and stows the fighter.
file(WRITE ${WORK_DIR}/replace.script "class KSTRIDER.3D
new-game 0
lose-fighter 1
set stock 168 0
replace-check 1 1 0
bay-available
set stock 168 1
replace-check 1 1 0
replace 1 1
replace-check 1 1 0
eject 2
replace-check 1 2 0
")
run_tool(commander-script replace.script)
expect_line("\"FC  2 - DESTROYED\"")
expect_line("\"NO REPLACEMENT AVAILABLE\"")
expect_line("bay 1")
string(FIND "${printed}" "\"FC  2 - DESTROYED\"\n\"REPLACE FC\"\nresult 1\nbutton\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the replacement offer is not as expected:\n${printed}")
endif()
expect_line("stock 168 0")
expect_line("result 0")
string(FIND "${printed}" "\"FC  3 CREW HAS EJECTED\"\nresult 1\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the ejected crew's report is not as expected:\n${printed}")
endif()

# The loadout button, the capital ship's cell and the probes: the list and its slot line are drawn (each
# slide takes its passes).
run_tool(screen tactical --career KSTRIDER.3D --texts
  --input "M190:440,L190:440,0,W200,M168:38,L168:38,0,W200,M294:38,L294:38,0,W50" --passes 700)
expect_line("title 2 tac-loa.bmp")
foreach(text "PROBES" "IN STOCK" "LOADED" "CC PROBE SLOTS" "WEAPON BAY 1:" "WEAPON BAY 2:")
  string(FIND "${printed}" "\"${text}\"" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the probe list did not show ${text}:\n${printed}")
  endif()
endforeach()
