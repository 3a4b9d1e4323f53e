# Runs the save-game screen and the career screen with orvax-tool screen in a copy of the built game
# directory: the new-career rows of a fresh directory (picture), a slot written through the name dialog
# (picture), a profile and slot restored, the current profile deleted, and a new-career screen entered
# with a commander. ORVAX_UPDATE_REFERENCES=1 makes the references instead.
# Variables: TOOL, COMPARE, GAME_DIR, WORK_DIR, DEMO_CAREER, REFERENCE_DIR, OUTPUT_DIR.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
file(REMOVE_RECURSE ${WORK_DIR}/save)
file(MAKE_DIRECTORY ${WORK_DIR}/save)

# Points of the screens: a profile row, a slot row, the buttons along the bottom, the dialog's and the
# prompt's yes.
set(profile0 L100:90)
set(slot1 L400:120)
set(restore L150:440)
set(delete L80:440)
set(leave L220:440)
set(dialog_yes L280:265)
set(prompt_yes L375:250)

include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_line.cmake)

function(compare name)
  execute_process(COMMAND ${COMPARE} ${REFERENCE_DIR}/${name}.png ${WORK_DIR}/${name}.png ${OUTPUT_DIR} 8 200
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the picture does not match ${REFERENCE_DIR}/${name}.png")
  endif()
endfunction()

# A fresh directory: ten empty profiles; leaving without a saved career leaves no profile.
run_tool(screen career1 --passes 5 --png ${WORK_DIR}/career-new.png)
foreach(row RANGE 9)
  expect_line("profile ${row} state 3 \"AVAILABLE\"")
endforeach()
expect_line("result 10 session_result 2 active_screen 27 current_save_slot -1")
expect_line("player_profile 99 exit_option 16384")
compare(career-new)

# The demo career in profile 0, then slot 1 written on the save-game screen under a typed name. The
# commander is named as the demo career's, so that the profile row shows his name.
run_tool(commander-script ${DEMO_CAREER})
expect_line("save 0 0")
run_tool(screen save-game --career KSTRIDER.3D --set "name=Commander Reyes" --config PlayerProfile=0
  --input "W3,${slot1},M400:120,W3,TBeforeTheRaid,W2,${dialog_yes},M280:265,W3" --passes 40 --shot 22
  --png ${WORK_DIR}/save-game.png)
expect_line("result 0 session_result 2 active_screen 20 current_save_slot 1")
compare(save-game)
file(WRITE ${WORK_DIR}/slots.txt "slots 0\n")
run_tool(commander-script slots.txt)
expect_line("slot 1 \"BeforeTheRaid\" selectable 1")
expect_line("slot 0 \"AVAILABLE\" selectable 0")

# Profile 0 and its slot 1 restored: the career changed, flight next.
run_tool(screen career0 --config PlayerProfile=0
  --input "W3,${profile0},M100:90,W3,${slot1},M400:120,W3,${restore},M150:440,W3,${prompt_yes},M375:250" --passes 60)
expect_line("profile 0 state 1 \"Commander Reyes [ 04/04/3030 21:00 ]\"")
expect_line("result 20 session_result 0 active_screen 20 current_save_slot 1")
expect_line("player_profile 0 exit_option 8192")

# The current profile deleted: its saved game and slots go, its backup stays, no profile is left.
file(WRITE ${WORK_DIR}/save/player0.bak "backup")
run_tool(screen career0 --config PlayerProfile=0
  --input "W3,${profile0},M100:90,W3,${delete},M80:440,W3,${prompt_yes},M375:250,W3,${leave},M220:440" --passes 60)
expect_line("player_profile 99 exit_option 16384")
foreach(gone player0.sgd player0.sg1)
  if(EXISTS ${WORK_DIR}/save/${gone})
    message(FATAL_ERROR "save/${gone} was not deleted")
  endif()
endforeach()
if(NOT EXISTS ${WORK_DIR}/save/player0.bak)
  message(FATAL_ERROR "save/player0.bak was deleted")
endif()

# The new-career screen entered with a commander saves it into its profile first, so leaving takes the
# same career back.
file(REMOVE ${WORK_DIR}/qxconfig.ini)
run_tool(screen career1 --career KSTRIDER.3D --config PlayerProfile=4 --passes 5)
expect_line("profile 4 state 1 \" [ 04/04/3030 21:00 ]\"")
expect_line("player_profile 4 exit_option 0")
