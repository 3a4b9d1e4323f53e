# The gates told apart by name: the run of headless_menu_screenshot.cmake (its keys take the Velan Gate as
# the target; the picture shows the map's top line), then the same keys through the HUD frames of
# orvax-tool scenario on a fresh copy of the demo career, whose printed texts must hold the map's top line
# with the gate's own name: a gate left with a shared label ("Jump gate") fails here in text.
# Variables: those of headless_menu_screenshot.cmake.
include(${CMAKE_CURRENT_LIST_DIR}/headless_menu_screenshot.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_line.cmake)
set(WORK_DIR ${WORK_DIR}/tool)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})
prepare_demo_career(${WORK_DIR})
run_tool(scenario --profile 0 --key 23 --key 49 --key 52 --key 52 --key 52 --hud 2)
expect_line("text \"Velan Gate\" x=99 y=347 placement=8 font=0 colour=111")
