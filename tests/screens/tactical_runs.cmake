# The Tactical computer through orvax-tool in a copy of the built game directory: commander-script's
# assignment lists and crew rows on the demo carrier, and the screen run whole by the screen driver
# (page buttons inside a page, a screen-switch key on a page, the destroyed computer).
# Variables: TOOL, GAME_DIR, WORK_DIR.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_line.cmake)

# The demo carrier's four pilots sit in FC1 (pilot and copilot), FC3 (pilot) and FC4 (copilot).
file(WRITE ${WORK_DIR}/tactical.script "class KSTRIDER.3D
new-game 0
next-assignment 9 32767 1
next-assignment 9 744 -1
picker 9
crew-row 1 0
crew-row 2 0 1
")
run_tool(commander-script tactical.script)
expect_line("code 744")
expect_line("code 32767")
string(FIND "${printed}" "744 ON-STATION\n745 FC1 PILOT\n746 FC2 PILOT\n748 FC4 PILOT\n762 FC2 COPILOT\n763 FC3 COPILOT\n860 MEDIBAY\n861 DETENTION HOLD\n32767 OFF DUTY\nkept 745\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the first pilot's choices are not as expected:\n${printed}")
endif()
expect_line("0 \"COMMANDER\" FFAAAAAA")
expect_line("13 \"ON-STATION\" FF55FFFF")
expect_line("shown 0")
expect_line("13 \"FC 1\" FF55FF55")

# The crew button, then the medibay button on the crew page (its page opens without the main screen's
# loop), then F1 leaves for the Logistix.
run_tool(screen tactical --career KSTRIDER.3D --input "M80:440,L80:440,0,0,0,0,M247:440,L247:440,0,0,0,0,59*2,0,0"
  --passes 40)
expect_line("title 1 tac-on.bmp")
expect_line("title 2 tac-cre.bmp")
expect_line("text 132 38 \"COMMANDER\"")
expect_line("title 8 tac-med.bmp")
expect_line("result 18 passes 13")

# The commander's drop arrow on the crew page: his choices in a pop-up left of it; MEDIBAY chosen, his row
# is drawn again with it.
run_tool(screen tactical --career KSTRIDER.3D
  --input "M80:440,L80:440,0,0,M592:141,L592:141,W2,M470:203,W2,L470:203,W3,M300:380,W3" --passes 24)
string(FIND "${printed}" "text 132 452 \"ON-STATION\"\ntext 154 452 \"FC2 PILOT\"\ntext 176 452 \"FC4 PILOT\"\ntext 198 452 \"MEDIBAY\"\ntext 220 452 \"DETENTION HOLD\"\ntext 242 452 \"OFF DUTY\"\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the commander's pop-up is not as expected:\n${printed}")
endif()
expect_line("text 132 501 \"MEDIBAY\"")

# Undocked with the Tactical computer's own system destroyed: the message, and no page button works.
run_tool(screen tactical --career KSTRIDER.3D --set "dock_location=" --set "systems.condition=12 10"
  --input "M80:440,L80:440,0,0" --passes 6)
expect_line("text 240 154 \"TACTICAL COMPUTER IS DESTROYED\"")
string(FIND "${printed}" "tac-cre.bmp" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the crew page opened on a destroyed computer:\n${printed}")
endif()
# Docked, the same damage leaves the computer working.
run_tool(screen tactical --career KSTRIDER.3D --set "dock_location=Tarsis Dock" --set "systems.condition=12 10" --input "M80:440,L80:440,0,0" --passes 6)
expect_line("title 2 tac-cre.bmp")
