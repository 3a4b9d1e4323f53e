# World dumps of a game that was saved and of its continuation, compared line by line.
#
# world_dump_lines(FILE OUT [KEEP_THRUST]) sets OUT to the lines of the world dump FILE without what each
# frame works out again and a saved game does not hold: whether an object was drawn, the radar's contact
# list, the HUD's panel keys and missile locks, the rounds in flight, launcher links, the caption, jetpack
# charge and trigger of the commander on foot, the shield level shown, the mission chain's reminder clock,
# the terrain engine's state (a start dump comes before the first frame loads a planet), the clocks' phases
# (a save finishes the record's minute cycle, and the front end's passes between a game's end and its save
# run the strategic countdown on), the animation of the player on foot and the posture of
# the commander's character carried aboard the capital ship (a new one is made when he leaves again). The
# player's thrust setting is left out too unless KEEP_THRUST is given.
#
# expect_same_world(A B WHAT [KEEP_THRUST]) fails with WHAT and both filtered dumps when the dumps A and B
# differ in those lines.
function(world_dump_lines file out)
  cmake_parse_arguments(PARSE_ARGV 2 arg "KEEP_THRUST" "" "")
  file(STRINGS ${file} lines)
  set(kept)
  foreach(line IN LISTS lines)
    if(line MATCHES "^(contacts |  contact |keys panels |  shots |    shot |terrain |  clock )")
      continue()
    endif()
    string(REGEX REPLACE " visible [01] " " " line "${line}")
    # The external view's sub-mode is not saved; the terrain's day clock and the view's heading and pitch
    # on foot are worked out again in the first frame drawn.
    string(REGEX REPLACE "^(input .* view [0-9]+) [0-9]+$" "\\1" line "${line}")
    string(REGEX REPLACE "^(  die .*) day_clock [0-9]+ view heading [0-9]+ pitch -?[0-9]+ " "\\1 " line "${line}")
    string(REGEX REPLACE " caption \"[^\"]*\" jetpack [0-9]+ fuel [0-9]+$" "" line "${line}")
    string(REGEX REPLACE " fired [0-9]+$" "" line "${line}")
    if(arg_KEEP_THRUST)
      string(REGEX REPLACE " level [0-9]+ " " " line "${line}")
    else()
      string(REGEX REPLACE " thrust [0-9]+ (shield [0-9]+) level [0-9]+ " " \\1 " line "${line}")
    endif()
    string(REGEX REPLACE " reminder [0-9]+ " " " line "${line}")
    string(REGEX REPLACE "^(  object 0 \"COMMAND CRAFT\" .*) posture [0-9]+ gait [0-9]+$" "\\1" line "${line}")
    # After the carried character's posture, which follows the launcher link on that line.
    string(REGEX REPLACE " launcher (\"[^\"]*\"|[^ ]+)$" "" line "${line}")
    string(REGEX REPLACE " locks [0-9]+$" "" line "${line}")
    # The animation of the player on foot is picked again in his first frame from his stance and weapon.
    string(REGEX REPLACE "^(  self_care .*) animation [^ ]+$" "\\1" line "${line}")
    list(APPEND kept "${line}")
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

function(expect_same_world a b what)
  cmake_parse_arguments(PARSE_ARGV 3 arg "KEEP_THRUST" "" "")
  set(keep)
  if(arg_KEEP_THRUST)
    set(keep KEEP_THRUST)
  endif()
  world_dump_lines(${a} first ${keep})
  world_dump_lines(${b} second ${keep})
  if(NOT first STREQUAL second)
    string(REPLACE ";" "\n" first "${first}")
    string(REPLACE ";" "\n" second "${second}")
    message(FATAL_ERROR "${what}:\n--- ${a}\n${first}\n--- ${b}\n${second}")
  endif()
endfunction()
