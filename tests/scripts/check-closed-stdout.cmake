# Runs PROGRAM with the stdout watch (helpers/stdout_watch_posix.cpp)
# preloaded, and fails unless it writes exactly EXPECTED, nothing on
# standard error, exits 0, and the watch saw standard output closed and
# never used after that. A watch that was not loaded, as in a static
# program, notes nothing, and fails too.
#
#   cmake -DPROGRAM=... -DWATCH=... -DEXPECTED=... -DLOG=... -P check-closed-stdout.cmake
file(REMOVE ${LOG})
# LD_PRELOAD splits its list at spaces, which a clone's path may have: the
# watch goes by its name, and the loader finds it on LD_LIBRARY_PATH, a list
# split at colons alone.
cmake_path(GET WATCH PARENT_PATH watch_folder)
cmake_path(GET WATCH FILENAME watch_name)
if(watch_folder MATCHES ":")
  message(FATAL_ERROR "the watch's folder ${watch_folder} has a colon, which LD_LIBRARY_PATH cannot hold")
endif()
execute_process(COMMAND env LD_LIBRARY_PATH=${watch_folder} LD_PRELOAD=${watch_name} MAIN6_STDOUT_WATCH=${LOG}
                        ${PROGRAM} INPUT_FILE /dev/null OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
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
