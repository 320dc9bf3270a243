# Run by ctest before it runs tests (the include file nav_add_suite_entries
# writes), when the test program is newer than the entries it wrote last:
# lists the program's tests and writes one ctest entry a test suite,
# "<program>.<Suite>" (two programs may have suites of one name), which runs the suite's tests each alone in a forked process
# (the test main's --nav_each, tests/support/main/TestMain.cpp).

# nav_write_suite_entries(<name> <program> <working folder> <tests file> <seconds a test> <properties>)
function(nav_write_suite_entries name program folder tests_file test_seconds properties)
  execute_process(COMMAND "${program}" --gtest_list_tests
                  WORKING_DIRECTORY "${folder}" TIMEOUT 120
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${program} failed (${result}):\n${output}${errors}")
  endif()
  # Only the suites' and tests' names are read: the values of parameters and
  # types after a '#' may hold anything, list separators and brackets too.
  string(REGEX REPLACE "[][;\\\\]" "_" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(enabled_${suite} 0)
      set(disabled_${suite} 0)
    elseif(line MATCHES "^  ([^ ]+)" AND suite)
      if(suite MATCHES "^DISABLED_" OR CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR disabled_${suite} "${disabled_${suite}} + 1")
      else()
        math(EXPR enabled_${suite} "${enabled_${suite}} + 1")
      endif()
    endif()
  endforeach()
  set(script "")
  foreach(suite IN LISTS suites)
    set(entry "[==[${name}.${suite}]==]")
    string(APPEND script "add_test(${entry} [==[${program}]==] --nav_each --nav_each_timeout=${test_seconds} "
                         "[==[--gtest_filter=${suite}.*]==])\n")
    # Each test is held to its own limit by the parent; the entry's limit
    # only has to cover them all, and the starts.
    math(EXPR seconds "(${enabled_${suite}} + 1) * ${test_seconds}")
    string(APPEND script "set_tests_properties(${entry} PROPERTIES WORKING_DIRECTORY [==[${folder}]==] "
                         "SKIP_RETURN_CODE 77 TIMEOUT ${seconds}")
    foreach(property IN LISTS properties)
      string(APPEND script " [==[${property}]==]")
    endforeach()
    string(APPEND script ")\n")
    if(enabled_${suite} EQUAL 0)
      string(APPEND script "set_tests_properties(${entry} PROPERTIES DISABLED TRUE)\n")
    endif()
  endforeach()
  file(WRITE "${tests_file}" "${script}")
endfunction()
