# Runs PROGRAM and fails unless it writes exactly EXPECTED, byte for byte,
# with nothing on standard error, and exits 0: the one run-and-compare of
# the program, for the standards tests and the package step alike.
# Optionally through EMULATOR (a list, as CMAKE_CROSSCOMPILING_EMULATOR),
# in DIRECTORY, with its output kept in OUTPUT (PROGRAM.out by default).
#
#   cmake -DPROGRAM=... -DEXPECTED=... [-DEMULATOR=...] [-DDIRECTORY=...] [-DOUTPUT=...] -P compare-run.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED OUTPUT)
  set(OUTPUT ${PROGRAM}.out)
endif()
if(NOT DEFINED DIRECTORY)
  set(DIRECTORY .)
endif()
execute_process(COMMAND ${EMULATOR} ${PROGRAM} WORKING_DIRECTORY ${DIRECTORY} INPUT_FILE /dev/null
                OUTPUT_FILE ${OUTPUT} ERROR_VARIABLE err RESULT_VARIABLE status)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${EXPECTED} RESULT_VARIABLE differs)
if(NOT status STREQUAL "0" OR NOT differs EQUAL 0 OR NOT err STREQUAL "")
  file(READ ${OUTPUT} out)
  file(READ ${EXPECTED} expected)
  message(FATAL_ERROR "${PROGRAM} exited ${status}, wrote\n${out}\nand on standard error\n${err}\n"
                      "where it should write\n${expected}and exit 0")
endif()
message("${PROGRAM}: exactly the expected lines, exit 0")
