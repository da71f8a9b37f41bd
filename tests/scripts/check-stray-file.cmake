# A test of the package step itself: a file that no install rule names, put
# into the package, makes the step fail naming the file, and leaves no
# package behind.
#
#   cmake -DCPACK=... -DBINARY_DIR=... -DWORK=... -P check-stray-file.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/stray.cmake"
     "file(WRITE \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/stray.txt\" \"not part of the program\\n\")\n")
# The time is the package step's only use of git: any time will do here.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
                        ${CPACK} --config "${BINARY_DIR}/CPackConfig.cmake" -G TGZ -B "${WORK}/packages"
                        -D "CPACK_INSTALL_SCRIPTS=${WORK}/stray.cmake"
                OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
file(GLOB left "${WORK}/packages/*.tar.gz" "${WORK}/packages/*.zip")
file(REMOVE_RECURSE "${WORK}")
if(status EQUAL 0)
  message(FATAL_ERROR "the package step let a package with a stray file out:\n${said}")
endif()
if(NOT said MATCHES "bin/stray\\.txt")
  message(FATAL_ERROR "the package step failed, but not on the stray file:\n${said}")
endif()
if(left)
  message(FATAL_ERROR "the package with the stray file was left behind: ${left}")
endif()
string(REGEX MATCH "[^\n]*holds[^\n]*\n[^\n]*" why "${said}")
message("a stray file stops the package step:\n${why}")
