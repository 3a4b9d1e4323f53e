# Runs the Miscon and the roster with orvax-tool screen in a copy of the built game directory: the list
# and description pictures of the demo commander's scenarios, a list of 21 with its paging, the error
# lines, and the roster's statistics and pilots pictures. ORVAX_UPDATE_REFERENCES=1 makes the references
# instead.
# Variables: TOOL, COMPARE, GAME_DIR, WORK_DIR, REFERENCE_DIR, OUTPUT_DIR.
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{SDL_AUDIODRIVER} dummy)
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})

include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_line.cmake)

function(expect_match pattern)
  if(NOT printed MATCHES "${pattern}")
    message(FATAL_ERROR "the output does not match \"${pattern}\":\n${printed}")
  endif()
endfunction()
function(expect_no_match pattern)
  if(printed MATCHES "${pattern}")
    message(FATAL_ERROR "the output matches \"${pattern}\":\n${printed}")
  endif()
endfunction()

function(compare name)
  execute_process(COMMAND ${COMPARE} ${REFERENCE_DIR}/${name}.png ${WORK_DIR}/${name}.png ${OUTPUT_DIR} 8 200
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the picture does not match ${REFERENCE_DIR}/${name}.png")
  endif()
endfunction()

# A new commander (choice pending): the list of the demo's one scenario; a click on its title shows the
# description page, its tab stops in columns, and accept writes the choice and flies.
run_tool(screen miscon --career KSTRIDER.3D --texts --passes 6 --shot 4 --png ${WORK_DIR}/miscon-list.png)
expect_line("text 80 95 \"Patrol of the Tarsis system\"")
expect_match("text 80 [0-9]+ \"ROAM\"")
compare(miscon-list)
run_tool(screen miscon --career KSTRIDER.3D --texts --input "W3,L150:85,M300:300,W3,L90:440,M300:300" --passes 20
  --shot 8 --png ${WORK_DIR}/miscon-description.png)
expect_line("text 80 40 \"Your carrier lies docked at GALCOMHQ in EARTHZ.\"")
# "Region:" then a tab: "TARSISZ" at the first stop, 40 + 8 widths of "W".
expect_line("text 164 40 \"Region:\"")
expect_line("text 164 128 \"TARSISZ\"")
expect_match("scenario_file \"cmdr_r0000\" assignment 0 ")
expect_line("result 20 active_screen 10 pending 0")
compare(miscon-description)

# A new commander who leaves for the game (Esc) without a choice gets the quit confirmation (98), after
# which the dispatcher comes back to the Miscon. In instant action, IA01 accepted makes the instant-action
# commander: the interceptor, docked at GALCOMHQ in EARTHZ.
run_tool(screen miscon --career KSTRIDER.3D --input "W2,1*3" --passes 80)
expect_line("result 98 active_screen 10 pending 1")
run_tool(screen miscon --career KSTRIDER.3D --set instant_action_kind=1
  --input "W3,L100:85,M300:300,W3,L90:440,M300:300" --passes 40)
expect_line("scenario_file \"ia01\" assignment 2 instant_action_kind 1 asset_model \"icmk2.3d\" start_region \"EARTHZ\" finances 0")
expect_match("result 20 ")
# The instant-action list's drawn buttons act while the choice is pending: ACCEPT takes the selected row
# (the first, in white) without a click on it, and EXIT in the locked pop-up's corner leads to the quit
# confirmation.
run_tool(screen miscon --career KSTRIDER.3D --set instant_action_kind=1 --input "W3,L90:440,M300:300" --passes 40)
expect_line("scenario_file \"ia01\" assignment 2 instant_action_kind 1 asset_model \"icmk2.3d\" start_region \"EARTHZ\" finances 0")
expect_match("result 20 ")
run_tool(screen miscon --career KSTRIDER.3D --set instant_action_kind=1 --input "W3,L596:35,M300:300" --passes 40)
expect_line("result 98 active_screen 10 pending 1")

# Twenty more scenarios: 20 rows and the lower "[MORE SCENARIOS]"; paging on, one row and the upper one.
foreach(i RANGE 1 20)
  string(REGEX REPLACE "^(.)$" "0\\1" n ${i})
  file(WRITE ${WORK_DIR}/data/loose/cmdr_R00${n}.DES "[scenario]\r\nExtra scenario ${n}\r\n[description]\r\nx\r\n")
endforeach()
run_tool(screen miscon --career KSTRIDER.3D --texts --passes 4)
expect_match("text 420 [0-9]+ \"\\[MORE SCENARIOS\\]\"")
expect_line("text 80 95 \"Patrol of the Tarsis system\"")
expect_line("text 403 95 \"Extra scenario 19\"")
expect_no_match("Extra scenario 20\"")
run_tool(screen miscon --career KSTRIDER.3D --texts --input "W2,L320:425,M300:300" --passes 8)
expect_match("text 63 [0-9]+ \"\\[MORE SCENARIOS\\]\"")
expect_match("text 80 95 \"Extra scenario 20\"")

# The description of a scenario file that the record names but no file has, and a career without any.
run_tool(screen miscon --career KSTRIDER.3D --pending 0 --set scenario_file=cmdr_X --texts --passes 4)
expect_line("text 110 80 \"Error opening cmdr_r0000.des\"")
file(WRITE ${WORK_DIR}/data/loose/cmdr_R0000.DES "[scenario]\r\nNo description here\r\n")
run_tool(screen miscon --career KSTRIDER.3D --pending 0 --set scenario_file=cmdr_R0000 --texts --passes 4)
expect_line("text 110 80 \"Can't find [description] in cmdr_r0000.des\"")
# Every career of the demo has its roaming scenario; none has a campaign.
run_tool(screen miscon --career KSTRIDER.3D --set career=1 --set assignment=1 --texts --passes 4)
expect_match("text 240 [0-9]+ \"ERROR - NO SCENARIOS ARE AVAILABLE\"")
expect_no_match("MORE SCENARIOS")

# The first scenario of every other career: its row reads its title and a click on it shows its
# description, as the commander's does (career index, title, the description's first line).
foreach(row "1|Support flight from TarsisPrime|Your fighter is ready at the Landing Field on TarsisPrime."
    "2|Patrol flight round headquarters|Your fighter is ready at your launch base."
    "3|Garrison duty on TarsisPrime|You stand at the Landing Field on TarsisPrime,"
    "9|Shuttle run round headquarters|Your shuttle is ready at GALCOMHQ.")
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 career)
  list(GET row 1 title)
  list(GET row 2 first_line)
  run_tool(screen miscon --career KSTRIDER.3D --set career=${career} --texts --input "W3,L150:85,M300:300,W3"
    --passes 20)
  expect_line("text 80 95 \"${title}\"")
  expect_line("text 80 40 \"${first_line}\"")
  expect_no_match("Can't find")
endforeach()

# The roster of the demo commander: his statistics, medals and crew; the tab pop-up's pilots.
run_tool(screen roster --career KSTRIDER.3D --texts --passes 5 --shot 3 --png ${WORK_DIR}/roster-statistics.png)
foreach(text "STATISTICS" "MEDALS AWARDED" "CREW STATISTICS" "TOTAL ON BOARD" "COMMISSION DATE")
  expect_match("\"${text}\"")
endforeach()
compare(roster-statistics)
# The pop-up unrolls a pixel row a pass; its third entry is the pilots, and the pointer then rests on the
# first pilot's row, which shows his portrait.
run_tool(screen roster --career KSTRIDER.3D --texts
  --input "M200:35,W230,M230:88,W2,L230:88,W3,M600:400,W3,M120:135,W3" --passes 260 --shot 255
  --png ${WORK_DIR}/roster-pilots.png)
expect_match("\"DOG\"")
expect_match("text 132 25 \"SCORPION\"")
expect_match("sound [0-9]+ fe04.wav")
compare(roster-pilots)
