# Run by CTest in the lint builds: names clang-tidy and cppcheck and how
# many of the project's files each reads as it compiles, from the compile
# lines that Ninja holds (CMake's compile_commands.json leaves out the
# analysers' launcher). An analyser that reads no file fails.
#
#   cmake -DNINJA=... -DBINARY_DIR=... -P analysed-sources.cmake
execute_process(COMMAND ${NINJA} -C "${BINARY_DIR}" -t compdb OUTPUT_VARIABLE database RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ninja cannot list the compile lines of ${BINARY_DIR}")
endif()
string(JSON entries LENGTH "${database}")
set(tidy 0)
set(cppcheck 0)
math(EXPR last "${entries} - 1")
foreach(index RANGE ${last})
  string(JSON command GET "${database}" ${index} command)
  string(FIND "${command}" " --tidy=" at)
  if(NOT at EQUAL -1)
    math(EXPR tidy "${tidy} + 1")
  endif()
  string(FIND "${command}" " --cppcheck=" at)
  if(NOT at EQUAL -1)
    math(EXPR cppcheck "${cppcheck} + 1")
  endif()
endforeach()
message("clang-tidy reads ${tidy} files and cppcheck ${cppcheck}, of the ${entries} compile lines of ${BINARY_DIR}")
if(tidy EQUAL 0 OR cppcheck EQUAL 0)
  message(FATAL_ERROR "an analyser reads no file")
endif()
