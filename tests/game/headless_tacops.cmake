# Alt+S once the launch is done opens the tactical-operations screen on the player's region: the world
# dump at frame 330 has the screen's line (Tarsis, the free view of space from straight above at the
# largest zoom, the grid whole, each contact marked). The keys then zoom in on the craft about the
# player: the dump of the game's end has the zoom and the views pushed, and the screenshot their marks
# and labels.
# Variables: those of headless_menu_screenshot.cmake, and END_VIEW (the zoom and the history's length at
# the end, a list).
set(dump ${WORK_DIR}/world.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
set(ENV{ORVAX_TEST_WORLD_DUMP_AT} 330:${WORK_DIR}/opening.txt)
include(${CMAKE_CURRENT_LIST_DIR}/headless_menu_screenshot.cmake)
unset(ENV{ORVAX_TEST_WORLD_DUMP})
unset(ENV{ORVAX_TEST_WORLD_DUMP_AT})
file(READ ${WORK_DIR}/opening.txt world)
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
# The scenario started with the markers' race and affiliation codes hidden (label detail 4).
if(NOT world MATCHES "\nkeys [^\n]* labels 4 ")
  message(FATAL_ERROR "the markers' label detail is not the scenario start's 4:\n${world}")
endif()
message(STATUS "the tactical screen is open${line}")
# END_VIEW: the zoom and the views pushed at the end, one view a = step, the zoom halved from 2^31
# each time, the camera on the point the cursor showed (the craft by the station, not the planet at the
# origin).
list(GET END_VIEW 0 end_zoom)
list(GET END_VIEW 1 end_history)
file(READ ${dump} world)
string(REGEX MATCH "\ntacops [^\n]*" line "${world}")
if(NOT line MATCHES "^\ntacops region TARSISZ mode 0 zoom ${end_zoom} camera 1[0-9][0-9][0-9][0-9][0-9] [0-9]+ 0 [^\n]* history ${end_history} ")
  message(FATAL_ERROR "= did not zoom in on the craft by the station:${line}")
endif()
