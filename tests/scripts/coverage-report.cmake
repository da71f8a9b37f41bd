# Run by CTest after the last test of the coverage build: gcovr, with the
# settings of gcovr.cfg, reports on main6.cpp and fails below every line and
# every branch. A report that measured no line fails too: it would pass on a
# build that counted nothing.
#
#   cmake -DGCOVR=... -DSOURCE_DIR=... -DBINARY_DIR=... -P coverage-report.cmake
file(MAKE_DIRECTORY "${BINARY_DIR}/report")
execute_process(COMMAND ${GCOVR} --config "${SOURCE_DIR}/gcovr.cfg" --root "${SOURCE_DIR}"
                        --html-details "${BINARY_DIR}/report/index.html" "${BINARY_DIR}"
                OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE status)
message("${report}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the suite leaves lines or branches of main6.cpp untaken")
endif()
if(NOT report MATCHES "lines: 100\\.0% \\([1-9]")
  message(FATAL_ERROR "no line of main6.cpp was measured")
endif()
message("report: ${BINARY_DIR}/report/index.html")
