# Runs a command under valgrind's memcheck, as a test: it fails on any
# error, and unless every heap block was freed at exit, and shows the log.
#
#   cmake -DVALGRIND=... -DLOG=... -DCOMMAND="program;arguments" -P memcheck.cmake
execute_process(COMMAND ${VALGRIND} --leak-check=full --errors-for-leak-kinds=all --error-exitcode=1
                        --log-file=${LOG} ${COMMAND}
                INPUT_FILE /dev/null OUTPUT_QUIET RESULT_VARIABLE status)
file(READ "${LOG}" log)
if(NOT status EQUAL 0 OR NOT log MATCHES "All heap blocks were freed")
  message(FATAL_ERROR "memcheck found errors, or heap blocks left at exit (${status}):\n${log}")
endif()
string(REGEX MATCHALL "[^\n]*(All heap blocks were freed|ERROR SUMMARY)[^\n]*" summary "${log}")
list(JOIN summary "\n" summary)
message("${summary}")
