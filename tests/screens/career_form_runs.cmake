# Runs orvax-tool career-form in a copy of the built game directory (a new career writes the captain's
# log there): the demo's lists and choices, and the records of new careers.
# Variables: TOOL, GAME_DIR, WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${GAME_DIR}/ DESTINATION ${WORK_DIR})

function(run_form)
  execute_process(COMMAND ${TOOL} career-form ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "career-form ${ARGN} ended with status ${status}: ${err}")
  endif()
  set(printed "${out}" PARENT_SCOPE)
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/../support/expect_line.cmake)

# The defaults: a Terran MILITARY commander starts at headquarters in space, in the carrier (the one class
# and type of the lists: the defaults past their ends start at their first entries). Only a name is missing.
run_form()
expect_line("list career \"COMMANDER\" \"ELITE FORCE PILOT\" \"MOBILE INFANTRY MARINE\"")
expect_line("list launch_region \"EARTH (S)\" \"TARSIS (S)\"")
expect_line("list launch_base \"GALCOMHQ [MIX/MIL]\" \"GALCOMHQ [MIX/EAR]\"")
expect_line("choice asset_class 0 \"COMMAND CARRIER\"")
expect_line("choice asset_type 0 \"Kavrenstrider\"")
expect_line("complete 0")

# A name is all the defaults need: the commander starts in the carrier, which without a name typed for it
# is called "NONE".
run_form(--name "Ada Quinn" --apply 2)
expect_line("complete 1")
expect_line("craft 1")
expect_line("asset_name \"NONE\"")
expect_line("asset_class \"Kavrenstrider\"")
expect_line("asset_model \"KSTRIDER.3D\"")
expect_line("log \"START NEW CAREER WITH Kavrenstrider\"")

# Every career the demo offers, with its defaults: each has an asset of ASSETS.INI that the game makes a
# craft of, or walks.
run_form(--set career=1 --name "Kit Vale")
expect_line("choice asset_class 0 \"SPACE SUPERIORITY FIGHTER\"")
expect_line("choice asset_type 0 \"Raptor\"")
expect_line("complete 1")
expect_line("craft 1")
run_form(--set career=1 --set asset_class=1 --name "Kit Vale")
expect_line("choice asset_type 0 \"Lance\"")
expect_line("craft 1")
run_form(--set caste=0 --set career=2 --name "Ora Penn")
expect_line("choice career 2 \"SPACE FORCE MARINE\"")
expect_line("choice asset_type 0 \"Shuttle\"")
expect_line("complete 1")
expect_line("craft 1")
run_form(--set caste=1 --set career=1 --name "Jax Orr")
expect_line("choice career 1 \"PLANETARY SUPPORT PILOT\"")
expect_line("choice asset_type 0 \"Lance\"")
expect_line("complete 1")
expect_line("craft 1")
run_form(--set career=2 --name "Rex Hale")
expect_line("craft 1")

# A carrier named Valor: its prefix, the region without its Z, the log of the new career.
run_form(--set asset_class=0 --name "Ada Quinn" --asset-name Valor --apply 3)
expect_line("asset_name \"GCV-Valor\"")
expect_line("asset_class \"Kavrenstrider\"")
expect_line("asset_model \"KSTRIDER.3D\"")
expect_line("scenario_file \"cmdr_R0000\"")
expect_line("texture \"officer_mcmdr_terran.tga\"")
expect_line("start_region \"EARTHZ\"")
expect_line("location_text \"EARTH\"")
expect_line("dock_location \"GALCOMHQ\"")
expect_line("primary_launch_zone \"Headquarters dock\"")
expect_line("player_craft_class 0")
expect_line("has_carrier 1")
expect_line("return_screen 5")
expect_line("log \"START NEW CAREER WITH Kavrenstrider\"")

# A marine on a planet: his first region is one he can stand in, the landing field's planet, and he has
# no asset of his own.
run_form(--set career=2 --name "Rex Hale" --apply 3)
expect_line("choice launch_region 0 \"TarsisPrime (P)\"")
expect_line("start_region \"TarsisPrime\"")
expect_line("primary_launch_zone \"Landing\"")
expect_line("asset_class \"NONE\"")
expect_line("asset_model \"NONE\"")
expect_line("return_screen 4")
expect_line("log \"START NEW CAREER WITH NO ASSET\"")

# An Empirian cannot be of EarthCom: the choice is refused, the caste stays MILITARY.
run_form(--set race=2 --set caste=0)
expect_line("set caste 0 (no change)")
expect_line("choice caste 2 \"MILITARY\"")

# A copy of the data whose space force marines are offered the unarmed transport, a class with no craft
# the game can make: the form's check refuses it (the game's form then stays open and says why).
file(MAKE_DIRECTORY ${WORK_DIR}/data/loose)
file(WRITE ${WORK_DIR}/data/loose/ENTITY.INI "CASTE {\n  NAME { EARTHCOM }\n  CAREER {\n    NAME { SPACE FORCE MARINE }\n    TYPE { UNARMED TRANSPORT }\n  }\n}\n")
run_tool(stamp ${WORK_DIR}/data/loose/ENTITY.INI)
run_form(--set caste=0 --name "Ora Penn")
expect_line("choice asset_type 0 \"Packmule\"")
expect_line("craft 0")
