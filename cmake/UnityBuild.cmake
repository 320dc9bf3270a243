# The libraries, the tools and the test programs are built as unity
# builds: their files are
# compiled eight at a time, one translation unit per batch, so that the
# headers a batch shares are read and compiled once instead of eight times.
# Measured on the sanitizer build, a library's files then take about half
# the compile time they take one by one.
#
# Files of one library then share one translation unit: a name one file
# keeps to itself (a static function, a name in an anonymous namespace, a
# constant) meets the same name of another file of its batch, or of a
# header another file includes. Two definitions refuse to compile; two
# overloads compile and may call the other file's helper without a word.
# cmake/unity_apart.py finds every such name at configure time, over each
# target's files as if they were one translation unit (so that the answer
# does not depend on how files fall into batches), and the files it names
# are built on their own; so are files that leave a macro or a
# using-directive behind. What it cannot see (a name it does not parse) is
# a compile error in a unity_N_cxx.cxx batch: give the helper a name of its
# own, or add the file to NAV_UNITY_APART below. The test unity_batches
# checks that the build's list still matches the sources.

option(NAV_UNITY "Build the libraries, the tools and the test programs as unity builds" ON)
set(CMAKE_UNITY_BUILD ${NAV_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

# Files the scanner cannot judge, kept apart by hand (paths from the source
# root).
set(NAV_UNITY_APART
)

# Marks the files kept apart in every folder that may hold their target.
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
      foreach(source ${sources})
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
          continue()
        endif()
        if(NOT IS_ABSOLUTE "${source}")
          set(source "${source_dir}/${source}")
        endif()
        string(APPEND listing "${target}\t${source}\n")
      endforeach()
    endforeach()
  endforeach()
  file(WRITE "${CMAKE_BINARY_DIR}/unity-sources.txt" "${listing}")
  find_program(NAV_UNITY_PYTHON3 python3 REQUIRED)
  execute_process(COMMAND "${NAV_UNITY_PYTHON3}" "${CMAKE_SOURCE_DIR}/cmake/unity_apart.py"
                          "${CMAKE_BINARY_DIR}/unity-sources.txt" "${CMAKE_SOURCE_DIR}"
                  OUTPUT_VARIABLE found RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake/unity_apart.py failed (${result}): the unity build cannot tell which files to keep apart")
  endif()
  file(WRITE "${CMAKE_BINARY_DIR}/unity-apart.txt" "${found}")
  string(REPLACE "\n" ";" files "${found}")
  list(FILTER files EXCLUDE REGEX "^$")
  foreach(f ${NAV_UNITY_APART})
    list(APPEND files "${CMAKE_SOURCE_DIR}/${f}")
  endforeach()
  list(LENGTH files count)
  message(STATUS "Unity build: ${count} files built on their own")
  if(files)
    set_source_files_properties(${files} DIRECTORY ${dirs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
endfunction()

# The scanner on a scratch tree of its own, and the files this build keeps
# apart still those its sources call for (a helper added since the last
# configure run that meets another file's fails here, not in the batch).
function(nav_unity_tests)
  find_program(NAV_UNITY_PYTHON3 python3 REQUIRED)
  add_test(NAME unity.scanner COMMAND "${NAV_UNITY_PYTHON3}" "${CMAKE_SOURCE_DIR}/cmake/unity_apart_test.py")
  if(NAV_UNITY)
    add_test(NAME unity.batches
             COMMAND "${NAV_UNITY_PYTHON3}" "${CMAKE_SOURCE_DIR}/cmake/unity_apart.py"
                     "--check=${CMAKE_BINARY_DIR}/unity-apart.txt" "${CMAKE_BINARY_DIR}/unity-sources.txt"
                     "${CMAKE_SOURCE_DIR}")
  endif()
endfunction()
