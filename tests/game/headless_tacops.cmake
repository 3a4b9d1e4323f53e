# Alt+S once the launch is done opens the tactical-operations screen on the player's region: the
# screenshot shows its grid over the backdrop, and the world dump of the game's end has the screen's line
# (Tarsis, the free view of space from straight above at the largest zoom, each contact marked).
# Variables: those of headless_menu_screenshot.cmake.
set(dump ${WORK_DIR}/world.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
include(${CMAKE_CURRENT_LIST_DIR}/headless_menu_screenshot.cmake)
unset(ENV{ORVAX_TEST_WORLD_DUMP})
file(READ ${dump} world)
string(REGEX MATCH "\ntacops [^\n]*" line "${world}")
if(NOT line MATCHES "^\ntacops region TARSISZ mode 0 zoom 2147483648.0 camera 0 0 0 angles 0 -1073741824 0 follow - ")
  message(FATAL_ERROR "the world dump has no open tactical screen on Tarsis:\n${world}")
endif()
if(NOT line MATCHES " grid 130 flags 0x7f filter 0x7f7ffd page 0 click 0 group 0 launch 0$")
  message(FATAL_ERROR "the grid is not whole, or the flag words moved:${line}")
endif()
# Every contact of the view from above lies in front of the camera: each has its marker and its mark.
if(NOT line MATCHES " contacts ([0-9]+) marks ([0-9]+) " OR NOT CMAKE_MATCH_1 EQUAL CMAKE_MATCH_2
   OR CMAKE_MATCH_1 EQUAL 0)
  message(FATAL_ERROR "not every contact has its mark:${line}")
endif()
message(STATUS "the tactical screen is open${line}")
