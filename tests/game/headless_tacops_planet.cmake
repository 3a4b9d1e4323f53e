# The tactical-operations screen opened on TarsisPrime (ORVAX_TEST_TACOPS at frame OPEN) shows the
# whole-planet map: the planet picture with its climate bands and hour scale, the terrain regions typed
# out and the mission zones flown in; the world dump of the game's end has the screen's line in view
# mode 1 with every zone marked.
# Variables: those of headless_menu_screenshot.cmake, and OPEN.
set(dump ${WORK_DIR}/world.txt)
set(ENV{ORVAX_TEST_WORLD_DUMP} ${dump})
set(ENV{ORVAX_TEST_TACOPS} ${OPEN}:TarsisPrime)
include(${CMAKE_CURRENT_LIST_DIR}/headless_menu_screenshot.cmake)
unset(ENV{ORVAX_TEST_WORLD_DUMP})
unset(ENV{ORVAX_TEST_TACOPS})
file(READ ${dump} world)
string(REGEX MATCH "\ntacops [^\n]*" line "${world}")
if(NOT line MATCHES "^\ntacops region TarsisPrime mode 1 zoom 3072000.0 camera -460800 ")
  message(FATAL_ERROR "the world dump has no planet map of TarsisPrime:${line}")
endif()
if(NOT line MATCHES " marks ([0-9]+) " OR CMAKE_MATCH_1 LESS 2)
  message(FATAL_ERROR "the mission zones are not marked:${line}")
endif()
message(STATUS "the planet map is open${line}")
