# The package step's first script (package-common.cmake says what the
# others do): each archive rewritten so that its bytes depend on nothing
# but what it holds and the commit's time.

include(${CMAKE_CURRENT_LIST_DIR}/package-common.cmake)
if(package_refused)
  return()
endif()
file(REMOVE "${package_record}")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${CPACK_MAIN6_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/normalize-archive.py
                          ${package} $ENV{SOURCE_DATE_EPOCH}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    package_fails("${package}" "cannot rewrite it with its owner, modes and times fixed")
  endif()
endforeach()
