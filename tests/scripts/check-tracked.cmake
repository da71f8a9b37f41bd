# Run by CTest: a checker, such as shellcheck, pyflakes3 or clang-format,
# over every tracked file that the patterns match, with the options given;
# none found fails, since a check of nothing would pass. Where the tool
# mends what it finds, given the options MEND, a finding names the files
# that it would change and the command that mends them.
#
#   cmake -DTOOL=... [-DOPTIONS=a,b] [-DMEND=a,b] -DGIT=... -DSOURCE_DIR=... -DPATTERNS=*.sh,.ci/run -P check-tracked.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" patterns "${PATTERNS}")
string(REPLACE "," ";" options "${OPTIONS}")
execute_process(COMMAND ${GIT} -C "${SOURCE_DIR}" -c core.quotePath=off ls-files ${patterns} OUTPUT_VARIABLE tracked
                RESULT_VARIABLE status)
string(STRIP "${tracked}" tracked)
if(NOT status EQUAL 0 OR tracked STREQUAL "")
  message(FATAL_ERROR "git lists no tracked file matching ${PATTERNS} in ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" files "${tracked}")
list(LENGTH files count)
execute_process(COMMAND ${TOOL} ${options} ${files} WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status)
cmake_path(GET TOOL FILENAME name)
if(NOT status EQUAL 0 AND DEFINED MEND)
  set(found "")
  foreach(file IN LISTS files)
    execute_process(COMMAND ${TOOL} ${options} ${file} WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE status
                    OUTPUT_QUIET ERROR_QUIET)
    if(NOT status EQUAL 0)
      list(APPEND found "${file}")
    endif()
  endforeach()
  string(REPLACE "," " " mend "${MEND}")
  list(JOIN found " " named)
  message(FATAL_ERROR "${name} would change ${named}, of the ${count} files that match ${PATTERNS}; "
                      "to change them so, in ${SOURCE_DIR}:\n  ${name} ${mend} ${named}")
elseif(NOT status EQUAL 0)
  message(FATAL_ERROR "${name} found something in the ${count} files that match ${PATTERNS}")
endif()
list(JOIN files ", " named)
message("${name} read ${count} files, finding nothing: ${named}")
