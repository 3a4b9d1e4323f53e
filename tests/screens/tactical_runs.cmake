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
  --input "M80:440,L80:440,0,0,M592:141,L592:141,W2,M540:185,W2,L540:185,W3,M300:380,W3" --passes 24)
string(FIND "${printed}" "text 132 514 \"ON-STATION\"\ntext 148 514 \"FC2 PILOT\"\ntext 164 514 \"FC4 PILOT\"\ntext 180 514 \"MEDIBAY\"\ntext 196 514 \"DETENTION HOLD\"\ntext 212 514 \"OFF DUTY\"\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the commander's pop-up is not as expected:\n${printed}")
endif()
expect_line("text 132 531 \"MEDIBAY\"")

# Undocked with the Tactical computer's own system destroyed: the message, and no page button works.
run_tool(screen tactical --career KSTRIDER.3D --set "dock_location=" --set "systems.condition=12 10"
  --input "M80:440,L80:440,0,0" --passes 6)
expect_line("text 240 219 \"TACTICAL COMPUTER IS DESTROYED\"")
string(FIND "${printed}" "tac-cre.bmp" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "the crew page opened on a destroyed computer:\n${printed}")
endif()
# Docked, the same damage leaves the computer working.
run_tool(screen tactical --career KSTRIDER.3D --set "dock_location=TARSIS DOCK" --set "systems.condition=12 10" --input "M80:440,L80:440,0,0" --passes 6)
expect_line("title 2 tac-cre.bmp")

# The medibay and launch control through commander-script: a dead co-pilot (the demo carrier has no cloning
# module) and an injured engineer admitted; the engineer healed and released, the dead pilot refused a
# clone. Launch control: fighter 1's mission below 0, its arming, pilots and flight engineers, a shuttle's
# order below 0.
file(WRITE ${WORK_DIR}/medibay.script "class KSTRIDER.3D
new-game 0
medibay
kill 10
locate 20 860
enter 20 17
injure 20 30
medibay
treat 1 0
treat 0 1
treat 1 2
launch 1 0 step down
launch 1 0 step down
launch 1 0 arm
locate 13 744
locate 16 744
launch 1 1 pilot 0
launch 1 1 pilot 4
launch 1 1 pilot 7
launch 1 1 copilot 4
launch 1 1 pilot dismiss
launch 1 1 engineer up
launch 1 1 engineer up
launch 1 1 engineer up
launch 1 1 engineer down
launch 2 0 step down
")
run_tool(commander-script medibay.script)
expect_line("officer on-station")
expect_line("stock 20 0 200")
expect_line("0 roster 10 \"NIGHTWING\" life N/A fatigue N/A \"DEAD\" \"- - - - -\" heal 0 clone 0 release 0 cure 0")
expect_line("1 roster 20 \"SYSTEM ENG. #4\" life 70 fatigue 0 \"ACTIVE\" \"MEDIBAY\" heal 1 clone 0 release 1 cure 0")
expect_line("flags 0x0004 cloning-power 0 spare 1")
expect_line("1 roster 20 \"SYSTEM ENG. #4\" life 70 fatigue 0 \"ACTIVE\" \"RELEASED\" heal 0 clone 0 release 0 cure 0")
string(FIND "${printed}" "fighter 0 state 6 ready 0 mission 0 arming 11 pilot 0 copilot 255 engineers 00/10
fighter 0 state 6 ready 0 mission 6 arming 11 pilot 0 copilot 255 engineers 00/10
fighter 0 state 6 ready 0 mission 6 arming 12 pilot 0 copilot 255 engineers 00/10
" at)
if(at EQUAL -1)
  message(FATAL_ERROR "fighter 1's mission and arming are not as expected:\n${printed}")
endif()
string(FIND "${printed}" "fighter 1 state 6 ready 0 mission 1 arming 11 pilot 255 copilot 255 engineers 00/10
fighter 1 state 6 ready 0 mission 1 arming 11 pilot 4 copilot 255 engineers 00/10
fighter 1 state 6 ready 0 mission 1 arming 11 pilot 4 copilot 7 engineers 00/10
fighter 1 state 6 ready 0 mission 1 arming 11 pilot 4 copilot 7 engineers 00/10
fighter 1 state 6 ready 0 mission 1 arming 11 pilot 255 copilot 7 engineers 00/10
fighter 1 state 6 ready 0 mission 1 arming 11 pilot 255 copilot 7 engineers 01/09
fighter 1 state 6 ready 0 mission 1 arming 11 pilot 255 copilot 7 engineers 02/08
fighter 1 state 6 ready 0 mission 1 arming 11 pilot 255 copilot 7 engineers 02/08
fighter 1 state 6 ready 0 mission 1 arming 11 pilot 255 copilot 7 engineers 01/09
shuttle 0 order 8
" at)
if(at EQUAL -1)
  message(FATAL_ERROR "launch control is not as expected:\n${printed}")
endif()

# The medibay button: the officer line and the empty list; the launch button: the first fighter with the
# pilots' roster, then the kind menu (the pointer resting on the strip while it unrolls) picks the
# shuttles.
run_tool(screen tactical --career KSTRIDER.3D --input "M247:440,L247:440,0,0" --passes 6)
expect_line("text 420 377 \"MEDICAL OFFICER IS ON STATION\"")
expect_line("text 200 235 \"THERE IS NOBODY IN MEDIBAY\"")
expect_line("title 2 tac-med.bmp")
run_tool(screen tactical --career KSTRIDER.3D
  --input "M136:440,L136:440,0,0,M100:30,W280,M100:45,W5,L100:45,W5,M300:300,W5" --passes 330)
expect_line("title 2 tac-lau.bmp")
expect_line("text 106 183 \"SCORPION\"")
expect_line("text 100 373 \"SCORPION\"")
expect_line("text 106 25 \"TOTAL CREW:\"")
