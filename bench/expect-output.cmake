# Runs a program for a ctest entry that must both succeed and print a pattern
# (PASS_REGULAR_EXPRESSION alone ignores the exit status):
#
#   cmake -DPATTERN=<regex> -P expect-output.cmake -- program [args...]
#
# Fails when the program exits with anything but 0 or its output (standard
# output and error together) does not match PATTERN.
set(command)
set(seen_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(seen_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(seen_separator TRUE)
  endif()
endforeach()
if(NOT command)
  message(FATAL_ERROR "expect-output: no program given after --")
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
message("${out}")
if(NOT status STREQUAL "0")
  message(FATAL_ERROR "expect-output: ${command} exited with ${status}")
endif()
if(NOT out MATCHES "${PATTERN}")
  message(FATAL_ERROR "expect-output: the output does not match ${PATTERN}")
endif()
