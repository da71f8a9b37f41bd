# Runs PROGRAM and fails unless it writes exactly EXPECTED, byte for byte,
# with nothing on standard error, and exits 0.
#
#   cmake -DPROGRAM=... -DEXPECTED=... -P compare-run.cmake
execute_process(COMMAND ${PROGRAM} INPUT_FILE /dev/null OUTPUT_FILE ${PROGRAM}.out ERROR_VARIABLE err
                RESULT_VARIABLE status)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${PROGRAM}.out ${EXPECTED} RESULT_VARIABLE differs)
if(NOT status STREQUAL "0" OR NOT differs EQUAL 0 OR NOT err STREQUAL "")
  file(READ ${PROGRAM}.out out)
  message(FATAL_ERROR "${PROGRAM} exited ${status}, wrote\n${out}\nand on standard error\n${err}")
endif()
message("${PROGRAM}: exactly the expected lines, exit 0")
