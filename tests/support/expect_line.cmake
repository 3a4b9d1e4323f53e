# Shared by the scripts that drive orvax-tool in a game directory copy (WORK_DIR, TOOL).
# run_tool(ARGS...): runs orvax-tool in WORK_DIR, stops the script when it fails, and leaves its output in
# the caller's `printed`.
function(run_tool)
  execute_process(COMMAND ${TOOL} ${ARGN} WORKING_DIRECTORY ${WORK_DIR}
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "orvax-tool ${ARGN} ended with status ${status}: ${out}${err}")
  endif()
  set(printed "${out}" PARENT_SCOPE)
endfunction()

# expect_line(LINE): stops the script unless the caller's `printed` text holds LINE as a whole line's end.
function(expect_line line)
  string(FIND "${printed}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected the line '${line}' in:\n${printed}")
  endif()
endfunction()
