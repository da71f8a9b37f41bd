# Run by CTest after the coverage build's suite: gcovr, with the settings
# of gcovr.cfg, reports on main6.cpp from the counts of OBJECTS, those that
# compile it, and fails below every line and every branch. A report that
# measured no line fails too: it would pass on a build that counted nothing.
#
#   cmake -DGCOVR=... -DSOURCE_DIR=... -DBINARY_DIR=... -DOBJECTS=... -P coverage-report.cmake
set(folders "")
foreach(object IN LISTS OBJECTS)
  cmake_path(GET object PARENT_PATH folder)
  list(APPEND folders "${folder}")
endforeach()
list(REMOVE_DUPLICATES folders)
file(MAKE_DIRECTORY "${BINARY_DIR}/report")
execute_process(COMMAND ${GCOVR} --config "${SOURCE_DIR}/gcovr.cfg" --root "${SOURCE_DIR}"
                        --html-details "${BINARY_DIR}/report/index.html" ${folders}
                OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE status)
message("${report}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lines or branches of main6.cpp untaken: the report needs the whole suite, "
                      "as ctest --preset coverage runs it, just before")
endif()
if(NOT report MATCHES "lines: 100\\.0% \\([1-9]")
  message(FATAL_ERROR "no line of main6.cpp was measured")
endif()
message("report: ${BINARY_DIR}/report/index.html")
