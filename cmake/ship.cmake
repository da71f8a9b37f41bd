# main6_ship(COMPONENT c DESTINATION d [TARGETS t...] [FILES f...])
#
# Installs programs and documents into a package, as install() does, and
# notes what each package then holds, so that the package step can check it
# against exactly that: MAIN6_COMPONENTS, the components, MAIN6_PROGRAMS_<c>
# and MAIN6_DOCUMENTS_<c>, paths in the package, and MAIN6_SOURCES, each
# document's source. The first program of a component is the one that a
# run of its package starts.
function(main6_ship)
  cmake_parse_arguments(PARSE_ARGV 0 ship "" "COMPONENT;DESTINATION" "TARGETS;FILES")
  get_property(components GLOBAL PROPERTY MAIN6_COMPONENTS)
  if(NOT ship_COMPONENT IN_LIST components)
    set_property(GLOBAL APPEND PROPERTY MAIN6_COMPONENTS ${ship_COMPONENT})
  endif()
  if(ship_DESTINATION STREQUAL ".")
    set(folder "")
  else()
    set(folder "${ship_DESTINATION}/")
  endif()
  if(ship_TARGETS)
    install(TARGETS ${ship_TARGETS} DESTINATION ${ship_DESTINATION} COMPONENT ${ship_COMPONENT})
  endif()
  foreach(target IN LISTS ship_TARGETS)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
      set(name ${target})
    endif()
    set_property(GLOBAL APPEND PROPERTY MAIN6_PROGRAMS_${ship_COMPONENT} "${folder}${name}${CMAKE_EXECUTABLE_SUFFIX}")
  endforeach()
  if(ship_FILES)
    install(FILES ${ship_FILES} DESTINATION ${ship_DESTINATION} COMPONENT ${ship_COMPONENT})
  endif()
  foreach(file IN LISTS ship_FILES)
    cmake_path(ABSOLUTE_PATH file NORMALIZE)
    cmake_path(GET file FILENAME name)
    set_property(GLOBAL APPEND PROPERTY MAIN6_DOCUMENTS_${ship_COMPONENT} "${folder}${name}")
    set_property(GLOBAL APPEND PROPERTY MAIN6_SOURCES "${file}")
  endforeach()
endfunction()
