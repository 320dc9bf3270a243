# The built-in themes' colour and slot tables are kept as plain data
# (data/theme_tables.txt) and become code here: one macro call per line, in
# the file's order. CMake reruns this when the data file changes; the output
# is rewritten only when it differs.
set(nav_theme_data "${CMAKE_CURRENT_LIST_DIR}/data/theme_tables.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${nav_theme_data}")
file(STRINGS "${nav_theme_data}" theme_lines)
set(theme_colours "")
set(theme_slots "")
foreach(line IN LISTS theme_lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  elseif(line MATCHES "^colour ([A-Za-z]+) ([0-9]+) ([0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F])$")
    string(APPEND theme_colours "NAV_THEME_COLOUR(${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, Rgb, 0x${CMAKE_MATCH_3})\n")
  elseif(line MATCHES "^colour ([A-Za-z]+) ([0-9]+) index ([0-9]+)$")
    string(APPEND theme_colours "NAV_THEME_COLOUR(${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, Index, ${CMAKE_MATCH_3})\n")
  elseif(line MATCHES "^colour ([A-Za-z]+) ([0-9]+) = ([0-9]+)$")
    string(APPEND theme_colours "NAV_THEME_COLOUR(${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, SameAs, ${CMAKE_MATCH_3})\n")
  elseif(line MATCHES "^slot ([A-Za-z]+) ([0-9]+) ([0-9]+)$")
    string(APPEND theme_slots "NAV_THEME_SLOT(${CMAKE_MATCH_1}, ${CMAKE_MATCH_2}, ${CMAKE_MATCH_3})\n")
  else()
    message(FATAL_ERROR "theme_tables.txt: cannot read the line '${line}'")
  endif()
endforeach()
set(nav_theme_generated "${CMAKE_CURRENT_BINARY_DIR}/generated")
file(CONFIGURE OUTPUT "${nav_theme_generated}/graphics/themes/ThemeColours.inc" CONTENT
"// Generated from graphics/themes/data/theme_tables.txt.
${theme_colours}")
file(CONFIGURE OUTPUT "${nav_theme_generated}/graphics/themes/ThemeSlots.inc" CONTENT
"// Generated from graphics/themes/data/theme_tables.txt.
${theme_slots}")
target_include_directories(nav_graphics PRIVATE "${nav_theme_generated}")
