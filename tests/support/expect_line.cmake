# expect_line(LINE): stops the script unless the caller's `printed` text holds LINE as a whole line's end.
function(expect_line line)
  string(FIND "${printed}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "expected the line '${line}' in:\n${printed}")
  endif()
endfunction()
