# Every target is compiled with hidden symbols: the shared library then
# exports nothing but what it marks itself, and the static libraries that
# the tests and tools link behave the same either way.
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# nav_add_library(<name> <folder> [DEPENDS libs...])
# Builds every .cpp below <folder> into one static library. The sources are
# globbed so that adding a file to a subsystem needs no edit here. A folder
# without sources yet gives an interface library with the same dependencies.
function(nav_add_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# In the sanitizer build the test programs' own code (their files, the
# support files compiled once for several of them, the framework's
# precompiled header) gains little from the optimiser but costs most of the
# build's time; the libraries it calls keep their optimisation. It carries
# no line tables, and it is checked by the address sanitizer only: the
# undefined-behaviour checks, meant for the product's code, which keeps
# them, were more than a quarter of its compile time.
set(NAV_TEST_CODE_OPTIONS -O0 -g0 -fno-sanitize=undefined)

# nav_add_test(<name> <folder> [DEPENDS libs...] [PRECOMPILE headers...])
# One test executable per subsystem: every .cpp below tests/<folder>, so a
# new test file needs no edit here. Each program precompiles the test
# framework and the common standard headers (tests/support/Precompiled.h)
# and the PRECOMPILE headers (paths from the source root) that most of its
# files include; a program without PRECOMPILE headers reuses the one
# precompiled header of the framework.
#
# ctest runs the program's tests a suite an entry (nav_add_suite_entries),
# each test alone in a process of its own. Each entry takes a slot of the
# "cores" resource (see nav_tests_use_a_core), except in a program given
# WAITS, whose tests mostly wait in real time (labelled "waits": no slot).
function(nav_add_test name folder)
  cmake_parse_arguments(ARG "WAITS" "" "DEPENDS;PRECOMPILE;PROPERTIES" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  # A support file several programs share is compiled once, in its object
  # library (nav_add_test_objects); the program of its folder links that.
  get_property(shared GLOBAL PROPERTY NAV_TEST_OBJECTS)
  set(objects "")
  foreach(entry ${shared})
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 source)
    list(GET entry 1 library)
    if(source IN_LIST srcs)
      list(REMOVE_ITEM srcs "${source}")
      list(APPEND objects ${library})
    endif()
  endforeach()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE nav_test_support nav_test_main ${objects} ${ARG_DEPENDS} GTest::gtest)
  set(pch "${CMAKE_SOURCE_DIR}/tests/support/Precompiled.h")
  foreach(header ${ARG_PRECOMPILE})
    list(APPEND pch "${CMAKE_SOURCE_DIR}/${header}")
  endforeach()
  if(ARG_PRECOMPILE)
    target_precompile_headers(${name} PRIVATE ${pch})
  else()
    # The framework alone: one precompiled header serves every program that
    # adds no header of its own (nav_test_pch, tests/CMakeLists.txt).
    target_precompile_headers(${name} REUSE_FROM nav_test_pch)
  endif()
  if(NAV_SANITIZE)
    target_compile_options(${name} PRIVATE ${NAV_TEST_CODE_OPTIONS})
  endif()
  # Under AddressSanitizer new heap blocks come as the plain allocator
  # leaves them (tests/support/sanitizer/SanitizerDefaults.cpp).
  if(NAV_SANITIZE)
    target_link_libraries(${name} PRIVATE nav_test_sanitizer_defaults)
  endif()
  if(ARG_WAITS)
    set(uses LABELS waits)
  else()
    set(uses RESOURCE_GROUPS cores:1)
  endif()
  nav_add_suite_entries(${name} WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    PROPERTIES ENVIRONMENT "NAV_SHARED_DATA=${CMAKE_SOURCE_DIR}/../shared/data" ${uses} ${ARG_PROPERTIES})
  # The whole program once in one process too, so that a test that leaves
  # state behind (settings, a static, a file in a shared folder) for the
  # tests after it fails the suite. In a working folder of its own, beside
  # the test-by-test runs of the same program; started early (its cost),
  # and given the time the program's tests take one after the other, which
  # for the drive and screen programs is longer than one test may take.
  set(whole "${CMAKE_BINARY_DIR}/tests/whole/${name}")
  file(MAKE_DIRECTORY "${whole}")
  add_test(NAME ${name}.whole COMMAND ${name} WORKING_DIRECTORY "${whole}")
  set_tests_properties(${name}.whole PROPERTIES
    ENVIRONMENT "NAV_SHARED_DATA=${CMAKE_SOURCE_DIR}/../shared/data" COST 100000 TIMEOUT 2400 ${ARG_PROPERTIES})
  if(ARG_WAITS)
    set_tests_properties(${name}.whole PROPERTIES LABELS waits)
  endif()
endfunction()

# nav_add_suite_entries(<program> WORKING_DIRECTORY <folder> PROPERTIES ...)
# One ctest entry for each test suite of the program, "<program>.<Suite>"
# (`ctest -R '\.Suite$'` picks a suite, `ctest -R '^program\.'` all of a
# program's, and its run whole), which runs the program with --nav_each: the suite's
# tests each alone in a process forked from one that has only started
# (tests/support/main/TestMain.cpp), instead of a new program start for each
# test, a tenth of a second of a sanitized program. The entries are written
# when ctest runs and the program is newer than they are
# (cmake/NavTestSuites.cmake), as the framework's own discovery does. Each
# test keeps a time limit of its own, NAV_TEST_SECONDS (600, ctest's limit
# for a test in the test command); an entry whose tests all skipped
# themselves is reported as skipped.
set(NAV_TEST_SECONDS 600)
set(NAV_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/NavTestSuites.cmake")
function(nav_add_suite_entries name)
  cmake_parse_arguments(ARG "" "WORKING_DIRECTORY" "PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites")
  set(tests_file "${base}_tests.cmake")
  string(CONCAT content
    "if(EXISTS \"$<TARGET_FILE:${name}>\")\n"
    "  if(NOT EXISTS \"${tests_file}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"$<TARGET_FILE:${name}>\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"${NAV_SUITES_SCRIPT}\" OR\n"
    "     NOT \"${tests_file}\" IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    include(\"${NAV_SUITES_SCRIPT}\")\n"
    "    nav_write_suite_entries(${name} [==[$<TARGET_FILE:${name}>]==] [==[${ARG_WORKING_DIRECTORY}]==]\n"
    "      [==[${tests_file}]==] ${NAV_TEST_SECONDS} [==[${ARG_PROPERTIES}]==])\n"
    "  endif()\n"
    "  include(\"${tests_file}\")\n"
    "else()\n"
    "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()

# nav_add_test_objects(<name> <source> [DEPENDS libs...])
# A support file that several test programs compile (tests/<folder>/...,
# a path from the source root), compiled once as the test programs' own files
# are, into the object library <name>: each program that names the file in
# nav_test_sources, and the program whose folder holds it, links its object
# (an object, not an archive: the file's static initialisers run in every
# program, as when each compiled it). The paths the support files read are
# the same for every program (nav_test_paths).
function(nav_add_test_objects name source)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(path "${CMAKE_SOURCE_DIR}/${source}")
  add_library(${name} OBJECT "${path}")
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest)
  target_compile_definitions(${name} PRIVATE ${nav_test_paths})
  target_precompile_headers(${name} REUSE_FROM nav_test_pch)
  # Compiled as for the programs it goes into (position-independent
  # executables, as is the precompiled header it reuses), not as a library.
  target_compile_options(${name} PRIVATE -fPIE)
  if(NAV_SANITIZE)
    target_compile_options(${name} PRIVATE ${NAV_TEST_CODE_OPTIONS})
  endif()
  set_property(GLOBAL APPEND PROPERTY NAV_TEST_OBJECTS "${path}=${name}")
endfunction()

# nav_test_sources(<program> <files>...): target_sources, but a file with an
# object library of its own (nav_add_test_objects) is linked as that object.
function(nav_test_sources name)
  get_property(shared GLOBAL PROPERTY NAV_TEST_OBJECTS)
  foreach(file ${ARGN})
    set(library "")
    foreach(entry ${shared})
      string(REPLACE "=" ";" entry "${entry}")
      list(GET entry 0 source)
      if(source STREQUAL file)
        list(GET entry 1 library)
      endif()
    endforeach()
    if(library)
      target_link_libraries(${name} PRIVATE ${library})
    else()
      target_sources(${name} PRIVATE "${file}")
    endif()
  endforeach()
endfunction()

# nav_tests_use_a_core(): each test of the current folder not labelled
# "waits" takes one slot of the "cores" resource, which the build folder
# gives a slot per core (the top CMakeLists.txt); build.sh runs ctest with
# more jobs than cores: no more tests that keep a core busy run at once than
# there are cores, and the tests that mostly wait in real time (stand-ins, a
# host at real speed, labelled "waits") run beside them instead of holding
# a core idle. Called at the end of each folder that adds tests.
# The same tests find the commands they call (python3, sox, the shells' own
# tools) in the system's folders before any other on the PATH: the commands
# the build's package list installs, not a user's own interpreters or
# wrappers (a version manager's python3 shim took ten times the start-up of
# the system's own, and is not what a fresh machine runs).
function(nav_tests_use_a_core)
  get_property(tests DIRECTORY PROPERTY TESTS)
  foreach(test ${tests})
    get_test_property(${test} LABELS labels)
    if(NOT "waits" IN_LIST labels)
      set_tests_properties(${test} PROPERTIES RESOURCE_GROUPS cores:1)
    endif()
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT_MODIFICATION
                 "PATH=path_list_prepend:/bin" "PATH=path_list_prepend:/usr/bin")
  endforeach()
endfunction()
