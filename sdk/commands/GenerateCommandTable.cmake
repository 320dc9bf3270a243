# Writes the command table of the external command interface from its data
# file: every row twice, under its name and under the name with "V01"
# appended. Refuses a file whose rows are not 109, whose lines are
# malformed, or whose names do not leave room for the suffix in 39
# characters.
#   cmake -DINPUT=<commands.txt> -DOUTPUT=<SdkCommandTable.inc> -P GenerateCommandTable.cmake
file(STRINGS "${INPUT}" lines)
set(body "")
set(rows 0)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(NOT line MATCHES "^([A-Za-z0-9]+) +([0-9]) +([A-Za-z][A-Za-z0-9]*)$")
    message(FATAL_ERROR "${INPUT}: malformed line '${line}'")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(count "${CMAKE_MATCH_2}")
  set(handler "${CMAKE_MATCH_3}")
  string(LENGTH "${name}V01" length)
  if(length GREATER 39)
    message(FATAL_ERROR "${INPUT}: the name '${name}' is too long")
  endif()
  string(APPEND body "    {\"${name}\", ${count}, &CSDKRequestHandler::${handler}},\n")
  string(APPEND body "    {\"${name}V01\", ${count}, &CSDKRequestHandler::${handler}},\n")
  math(EXPR rows "${rows} + 1")
endforeach()
if(NOT rows EQUAL 109)
  message(FATAL_ERROR "${INPUT}: ${rows} rows, 109 expected")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from sdk/commands/data/commands.txt; do not edit.\n"
  "${body}")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
