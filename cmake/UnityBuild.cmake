# The libraries, the tools and the test programs are built as unity
# builds: their files are compiled in groups, one translation unit per
# group (16 files at most for a library or tool, 24 for a test
# program), so that the headers a group shares are read and compiled once.
# Measured on the sanitizer build, a library's files then take about half
# the compile time they take one by one.
#
# Files of one group share one translation unit: a name one file keeps to
# itself (a static function, a name in an anonymous namespace, a constant)
# meets the same name of another file of its group, or of a header another
# file includes. Two definitions refuse to compile; two overloads compile
# and may call the other file's helper without a word. cmake/unity_apart.py
# reads every target's files at configure time and puts each in the first
# group of its target where none of its names meets those of the group's
# files, so that two files with a helper of the same name each go to a
# group of their own choosing; a file whose own name a header of the target
# declares, or that leaves a macro behind, is built on its own, and so is a
# file that several targets compile (a source has one group for all of
# them). What the scanner cannot see (a name it does not parse) is a
# compile error in a unity_gN_cxx.cxx group: give the helper a name of its
# own, or add the file to NAV_UNITY_APART below. The test unity.batches
# checks that the build's groups still match the sources.

option(NAV_UNITY "Build the libraries, the tools and the test programs as unity builds" ON)
set(CMAKE_UNITY_BUILD ${NAV_UNITY})
# The most files one translation unit takes. The optimiser's work is per
# function, so a library's larger groups save little beyond the headers read
# and the inline functions compiled once (groups of 16 instead of 8: the
# product's objects of a clean sanitizer build about a twentieth less); the
# test programs, compiled unoptimised, spend most of their time
# in the headers and in the inline and template functions every file of a
# group instantiates again: two groups of eight of theirs compiled as one
# took a third less than the two.
set(NAV_UNITY_GROUP_SIZE 16)
set(NAV_UNITY_TEST_GROUP_SIZE 24)
# Files the scanner cannot judge, kept apart by hand (paths from the source
# root).
set(NAV_UNITY_APART
)

# Gives every file of each unity build its group (cmake/unity_apart.py), in
# the folder of its target.
function(nav_unity_exceptions)
  if(NOT NAV_UNITY)
    return()
  endif()
  set(dirs "${CMAKE_SOURCE_DIR}")
  set(todo "${CMAKE_SOURCE_DIR}")
  while(todo)
    list(POP_FRONT todo dir)
    get_property(subs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subs})
    list(APPEND todo ${subs})
  endwhile()
  # Every target built as a unity build, with its C++ sources in order.
  set(listing "")
  foreach(dir ${dirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
      get_target_property(unity ${target} UNITY_BUILD)
      get_target_property(type ${target} TYPE)
      if(NOT unity OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
        continue()
      endif()
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
      set(size ${NAV_UNITY_GROUP_SIZE})
      if(source_dir STREQUAL "${CMAKE_SOURCE_DIR}/tests")
        set(size ${NAV_UNITY_TEST_GROUP_SIZE})
      endif()
      set(nav_unity_dir_${target} "${source_dir}")
      foreach(source ${sources})
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
          continue()
        endif()
        if(NOT IS_ABSOLUTE "${source}")
          set(source "${source_dir}/${source}")
        endif()
        # A source the build writes is not there yet to be read: it is
        # compiled on its own.
        string(FIND "${source}" "${CMAKE_BINARY_DIR}/" in_build)
        if(in_build EQUAL 0)
          continue()
        endif()
        string(APPEND listing "${target}\t${size}\t${source}\n")
      endforeach()
    endforeach()
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/unity-sources.txt" "${listing}")
  find_program(NAV_UNITY_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(NAV_UNITY_PYTHON3 python3 REQUIRED)
  execute_process(COMMAND "${NAV_UNITY_PYTHON3}" "${CMAKE_SOURCE_DIR}/cmake/unity_apart.py"
                          "${CMAKE_BINARY_DIR}/unity-sources.txt" "${CMAKE_SOURCE_DIR}"
                  OUTPUT_VARIABLE found RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake/unity_apart.py failed (${result}): the unity build cannot tell which files go together")
  endif()
  file(WRITE "${CMAKE_BINARY_DIR}/unity-groups.txt" "${found}")
  # One call a group: its files, in its target's folder.
  string(REPLACE "\n" ";" lines "${found}")
  set(apart_files "")
  foreach(f ${NAV_UNITY_APART})
    list(APPEND apart_files "${CMAKE_SOURCE_DIR}/${f}")
  endforeach()
  set(alone 0)
  set(grouped 0)
  set(keys "")
  foreach(line ${lines})
    if(line STREQUAL "")
      continue()
    endif()
    string(REPLACE "\t" ";" fields "${line}")
    list(GET fields 0 source)
    list(GET fields 1 target)
    list(LENGTH fields n)
    set(label "")
    if(n GREATER 2)
      list(GET fields 2 label)
    endif()
    if(label STREQUAL "" OR source IN_LIST apart_files)
      math(EXPR alone "${alone} + 1")
      continue()
    endif()
    math(EXPR grouped "${grouped} + 1")
    set(key "${target}|${label}")
    if(NOT key IN_LIST keys)
      list(APPEND keys "${key}")
    endif()
    list(APPEND nav_unity_files_${target}_${label} "${source}")
  endforeach()
  foreach(key ${keys})
    string(REPLACE "|" ";" parts "${key}")
    list(GET parts 0 target)
    list(GET parts 1 label)
    set_source_files_properties(${nav_unity_files_${target}_${label}} DIRECTORY "${nav_unity_dir_${target}}"
                                PROPERTIES UNITY_GROUP "${label}")
  endforeach()
  message(STATUS "Unity build: ${grouped} files in groups, ${alone} built on their own")
endfunction()

# The scanner on a scratch tree of its own, and this build's groups still
# those its sources call for (a helper added since the last configure run
# that meets another file's of its group fails here, not in the group).
function(nav_unity_tests)
  find_program(NAV_UNITY_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(NAV_UNITY_PYTHON3 python3 REQUIRED)
  add_test(NAME unity.scanner COMMAND "${NAV_UNITY_PYTHON3}" "${CMAKE_SOURCE_DIR}/cmake/unity_apart_test.py")
  if(NAV_UNITY)
    add_test(NAME unity.batches
             COMMAND "${NAV_UNITY_PYTHON3}" "${CMAKE_SOURCE_DIR}/cmake/unity_apart.py"
                     "--check=${CMAKE_BINARY_DIR}/unity-groups.txt" "${CMAKE_BINARY_DIR}/unity-sources.txt"
                     "${CMAKE_SOURCE_DIR}")
  endif()
endfunction()
