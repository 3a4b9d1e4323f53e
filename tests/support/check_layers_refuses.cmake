# Runs scripts/check-layers over a small tree with one wrong include per rule and a bare new, and
# expects it to fail, naming each file and line. Variables: SCRIPT, WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(WRITE ${WORK_DIR}/src/core/base.cpp "#include \"core/base.h\"\n#include \"world/region_lists.h\"\n")
file(WRITE ${WORK_DIR}/src/platform/codec.cpp "#include \"platform/codec.h\"\n#include \"core/angles.h\"\n")
file(WRITE ${WORK_DIR}/src/world/area.cpp "#include \"game/game_main.h\"\n#include <zlib.h>\n")
file(WRITE ${WORK_DIR}/src/app/main.cpp "#include \"game/process_start.h\"\n")
file(WRITE ${WORK_DIR}/src/hud/fine.cpp "#include \"world/region_lists.h\"\n#include \"core/angles.h\"\n")
# Line 2 allocates bare; the others allocate through the checked path or only say "new".
file(WRITE ${WORK_DIR}/src/crew/alloc.cpp [=[#include <new>
Thing* a = new Thing[4];
Thing* b = ORVAX_CHECK_ALLOC(new (std::nothrow) Thing);
const char* c = "a new text"; // a new comment
int renew = new_count;
]=])
execute_process(COMMAND ${SCRIPT} ${WORK_DIR} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(status EQUAL 0)
  message(FATAL_ERROR "check-layers passed a tree with wrong includes:\n${out}")
endif()
foreach(expected "src/core/base.cpp:2: #include \"world/region_lists.h\""
                 "src/platform/codec.cpp:2: #include \"core/angles.h\""
                 "src/world/area.cpp:1: #include \"game/game_main.h\""
                 "src/world/area.cpp:2: #include <zlib.h>"
                 "src/crew/alloc.cpp:2: Thing* a = new Thing[4];")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "check-layers did not report ${expected}:\n${out}")
  endif()
endforeach()
foreach(unexpected "src/app/main.cpp" "src/hud/fine.cpp" "src/crew/alloc.cpp:1:" "src/crew/alloc.cpp:3:"
                   "src/crew/alloc.cpp:4:" "src/crew/alloc.cpp:5:")
  string(FIND "${out}" "${unexpected}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "check-layers reported an allowed include of ${unexpected}:\n${out}")
  endif()
endforeach()
