# The package step's last script (package-common.cmake says what the
# others do): each package works where a user unpacks it. The program
# prints exactly the expected lines, with the target's line ends, nothing
# on standard error, and exits 0; the test package's suite passes, in shards
# side by side. Under the emulator for Windows, in one Wine session. The
# record beside the packages says what each run showed, and where the step
# made them.

include(${CMAKE_CURRENT_LIST_DIR}/package-common.cmake)
if(package_refused)
  return()
endif()
package_scratch()

# One Wine server for the runs below, in the build's prefix, made here if
# no suite has run in this build tree yet; the session's end takes the
# server and its folder in the temporary folder, however the step ends: a
# failure ends it too, whatever fails.
function(wine_session)
  if(CPACK_MAIN6_WINDOWS)
    execute_process(COMMAND ${CPACK_MAIN6_CMAKE} -E env WINEPREFIX=${CPACK_MAIN6_WINE_PREFIX}
                            sh ${CPACK_MAIN6_WINE_SESSION} ${ARGN}
                    RESULT_VARIABLE status)
    set(wine_status ${status} PARENT_SCOPE)
  endif()
endfunction()
function(end_wine_session)
  wine_session(end ${CPACK_MAIN6_WINESERVER})
endfunction()
set(package_on_failure end_wine_session)
wine_session(start ${scratch}/wine-session.log ${CPACK_MAIN6_WINESERVER} ${CPACK_MAIN6_EMULATOR})
if(wine_status)
  package_fails("${CPACK_PACKAGE_FILES}" "cannot start Wine to run them")
endif()

set(record "[]")
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  cmake_path(GET package FILENAME name)
  package_component("${package}" component)
  # The program that a run of the package starts; the test package runs its suite.
  list(GET CPACK_MAIN6_PROGRAMS_${component} 0 program)
  package_unpack("${package}")
  set(folder "${package_folder}")

  if(component STREQUAL "program")
    # What the program writes, with the target's line ends.
    set(expected "${scratch}/expected.txt")
    if(CPACK_MAIN6_WINDOWS)
      configure_file("${CPACK_MAIN6_EXPECTED_OUTPUT}" "${expected}" @ONLY NEWLINE_STYLE CRLF)
    else()
      configure_file("${CPACK_MAIN6_EXPECTED_OUTPUT}" "${expected}" COPYONLY)
    endif()
    execute_process(COMMAND ${CPACK_MAIN6_CMAKE} "-DPROGRAM=${folder}/${program}" "-DEXPECTED=${expected}"
                            "-DEMULATOR=${CPACK_MAIN6_EMULATOR}" "-DDIRECTORY=${folder}"
                            "-DOUTPUT=${scratch}/run.out" -P ${CPACK_MAIN6_COMPARE_RUN}
                    OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE run_status)
    if(NOT run_status EQUAL 0)
      package_fails("${package}" "run from the unpacked folder: ${said}")
    endif()
    set(ran "${program} prints the expected lines and exits 0")
    set(passed 0)
    set(failed 0)
  else()
    # In shards side by side, one a processor up to eight; the cases'
    # figures from GoogleTest's own reports, written beside the suite.
    cmake_host_system_information(RESULT shards QUERY NUMBER_OF_LOGICAL_CORES)
    if(shards GREATER 8)
      set(shards 8)
    endif()
    execute_process(COMMAND ${CPACK_MAIN6_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/run-shards.py ${shards} "${folder}"
                            ${CPACK_MAIN6_EMULATOR} "${folder}/${program}"
                    OUTPUT_VARIABLE suite_out ERROR_VARIABLE suite_out RESULT_VARIABLE run_status)
    set(cases 0)
    set(failed 0)
    math(EXPR last_shard "${shards} - 1")
    foreach(shard RANGE ${last_shard})
      if(EXISTS "${folder}/shard-${shard}.json")
        file(READ "${folder}/shard-${shard}.json" report)
        string(JSON count ERROR_VARIABLE no_count GET "${report}" tests)
        string(JSON failures ERROR_VARIABLE no_count GET "${report}" failures)
        math(EXPR cases "${cases} + ${count}")
        math(EXPR failed "${failed} + ${failures}")
      endif()
    endforeach()
    math(EXPR passed "${cases} - ${failed}")
    if(NOT run_status STREQUAL "0" OR cases EQUAL 0 OR NOT failed EQUAL 0)
      package_fails("${package}" "${program} run from the unpacked folder in ${shards} shards exited "
                    "${run_status}, ${passed} cases passed and ${failed} failed:\n${suite_out}")
    endif()
    set(ran "${program} exits 0 in each of ${shards} shards: ${passed} cases passed, ${failed} failed")
  endif()
  message(STATUS "${name}: ${ran}, run from ${folder}")
  set(entry "{}")
  string(JSON entry SET "${entry}" package "\"${name}\"")
  string(JSON entry SET "${entry}" ran "\"${ran}\"")
  string(JSON entry SET "${entry}" program "\"${program}\"")
  string(JSON entry SET "${entry}" passed ${passed})
  # Where the package step made it, which a copy elsewhere does not match.
  string(JSON entry SET "${entry}" folder "\"${CPACK_PACKAGE_DIRECTORY}\"")
  string(JSON index LENGTH "${record}")
  string(JSON record SET "${record}" ${index} "${entry}")
endforeach()

end_wine_session()
unset(package_on_failure)
file(WRITE "${package_record}" "${record}\n")
file(REMOVE_RECURSE "${scratch}")
unset(scratch)
