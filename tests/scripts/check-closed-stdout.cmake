# Runs PROGRAM with the stdout watch (helpers/stdout_watch_posix.cpp)
# preloaded, and fails unless it writes exactly EXPECTED, nothing on
# standard error, exits 0, and the watch saw standard output closed and
# never used after that. A watch that was not loaded, as in a static
# program, notes nothing, and fails too.
#
#   cmake -DPROGRAM=... -DWATCH=... -DEXPECTED=... -DLOG=... -P check-closed-stdout.cmake
file(REMOVE ${LOG})
execute_process(COMMAND env LD_PRELOAD=${WATCH} MAIN6_STDOUT_WATCH=${LOG} ${PROGRAM} INPUT_FILE /dev/null
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(READ ${EXPECTED} expected)
set(log "")
if(EXISTS ${LOG})
  file(READ ${LOG} log)
endif()
if(NOT status STREQUAL "0" OR NOT out STREQUAL expected OR NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} exited ${status}, wrote\n${out}\nand on standard error\n${err}\n"
                      "where it should write\n${expected}and exit 0")
endif()
if(log STREQUAL "")
  message(FATAL_ERROR "the watch noted nothing: it was not loaded, or the program never closed standard output")
elseif(NOT log STREQUAL "fclose(stdout)\n")
  message(FATAL_ERROR "the watch noted\n${log}where the program should close standard output once and use it "
                      "no more")
endif()
message("${PROGRAM} closed standard output and used it no more")
