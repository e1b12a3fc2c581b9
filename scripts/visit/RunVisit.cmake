# Runs the visit once (visit.sh) and checks its exit code and its summary,
# the last line of its output. Arguments: VISIT (the script), ARGS (joined
# by "|"), EXIT, SUMMARY (a regular expression the whole last line matches).
string(REPLACE "|" ";" args "${ARGS}")
execute_process(COMMAND bash ${VISIT} ${args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 280)
message("exit: ${rc}\n--- stdout ---\n${out}--- stderr ---\n${err}--------------")
string(REGEX REPLACE "\n$" "" trimmed "${out}")
string(REGEX REPLACE ".*\n" "" last "${trimmed}")
set(problems "")
if(NOT "${rc}" STREQUAL "${EXIT}")
  string(APPEND problems "exit code ${rc}, expected ${EXIT}\n")
endif()
if(NOT last MATCHES "^${SUMMARY}$")
  string(APPEND problems "the summary \"${last}\" is not \"${SUMMARY}\"\n")
endif()
if(problems)
  message(FATAL_ERROR "${problems}")
endif()
