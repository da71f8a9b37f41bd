# Runs PROGRAM with the stdout watch (helpers/stdout_watch_posix.cpp)
# preloaded, and fails unless it writes exactly EXPECTED, nothing on
# standard error, exits 0, and the watch saw standard output closed and
# never used after that. A watch that was not loaded, as in a static
# program, notes nothing, and fails too.
#
#   cmake -DPROGRAM=... -DWATCH=... -DEXPECTED=... -DLOG=... -P check-closed-stdout.cmake
cmake_policy(VERSION 3.25)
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
if(NOT status STREQUAL "0" OR NOT err STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} exited ${status}, where it should exit 0, with on standard error: ${err}")
endif()
# The first line that differs, once: the file says what the program must
# write, and changes with its lines.
if(NOT out STREQUAL expected)
  string(REGEX REPLACE "\n$" "" written "${out}")
  string(REGEX REPLACE "\n$" "" wanted "${expected}")
  string(REPLACE "\n" ";" written "${written}")
  string(REPLACE "\n" ";" wanted "${wanted}")
  list(LENGTH written written_count)
  list(LENGTH wanted wanted_count)
  set(line 0)
  set(where "after its last line, it wrote more")
  foreach(text IN LISTS wanted)
    set(got "nothing")
    if(line LESS written_count)
      list(GET written ${line} got)
      set(got "\"${got}\"")
    endif()
    math(EXPR line "${line} + 1")
    if(NOT got STREQUAL "\"${text}\"")
      set(where "from line ${line}, where it has \"${text}\", the program wrote ${got}")
      break()
    endif()
  endforeach()
  message(FATAL_ERROR "${PROGRAM}'s standard output is not the lines of ${EXPECTED}, which say what it must "
                      "write: ${where}")
endif()
if(log STREQUAL "")
  message(FATAL_ERROR "the watch noted nothing: it was not loaded, or the program never closed standard output")
elseif(NOT log STREQUAL "fclose(stdout)\n")
  message(FATAL_ERROR "the watch noted\n${log}where the program should close standard output once and use it "
                      "no more")
endif()
message("${PROGRAM} closed standard output and used it no more")
