# The standards build: main6.cpp with each compiler at each standard, in a
# build of its own, without a warning and printing exactly the expected
# lines, and the whole suite with each compiler at the suite's standards.
# Each is a test, run by ctest --build-and-test.
set(MAIN6_STANDARD_COMPILERS g++ clang++ CACHE STRING "The compilers that the standards tests build with")
set(MAIN6_PROGRAM_STANDARDS 11 14 17 20 23 CACHE STRING "The standards that main6.cpp builds at")
set(MAIN6_SUITE_STANDARDS 17 20 CACHE STRING "The standards that the suite builds at")

# The warnings of the project's presets, handed to each build whole: in a
# test's command line their list would fall apart at the semicolons.
set(initial_cache ${PROJECT_BINARY_DIR}/standards-warnings.cmake)
file(CONFIGURE OUTPUT ${initial_cache} CONTENT "set(MAIN6_WARNINGS \"@MAIN6_WARNINGS@\" CACHE STRING \"\")\n" @ONLY)

foreach(compiler IN LISTS MAIN6_STANDARD_COMPILERS)
  foreach(standard IN LISTS MAIN6_PROGRAM_STANDARDS)
    set(tree ${PROJECT_BINARY_DIR}/program-${compiler}-cxx${standard})
    add_test(NAME standards.program.${compiler}.cxx${standard}
             COMMAND ${CMAKE_CTEST_COMMAND} --build-and-test ${PROJECT_SOURCE_DIR} ${tree}
                     --build-generator ${CMAKE_GENERATOR} --build-target main6
                     --build-options -C ${initial_cache} -DCMAKE_CXX_COMPILER=${compiler}
                                     -DCMAKE_CXX_STANDARD=${standard} -DCMAKE_BUILD_TYPE=Release
                                     -DBUILD_TESTING=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
                     --test-command ${CMAKE_COMMAND} -DPROGRAM=${tree}/main6
                                    -DEXPECTED=${MAIN6_EXPECTED_OUTPUT}
                                    -P ${MAIN6_COMPARE_RUN})
  endforeach()
  foreach(standard IN LISTS MAIN6_SUITE_STANDARDS)
    set(tree ${PROJECT_BINARY_DIR}/suite-${compiler}-cxx${standard})
    add_test(NAME standards.suite.${compiler}.cxx${standard}
             COMMAND ${CMAKE_CTEST_COMMAND} --build-and-test ${PROJECT_SOURCE_DIR} ${tree}
                     --build-generator ${CMAKE_GENERATOR}
                     --build-options -C ${initial_cache} -DCMAKE_CXX_COMPILER=${compiler}
                                     -DCMAKE_CXX_STANDARD=${standard} -DCMAKE_BUILD_TYPE=Debug
                                     -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
                     --test-command ${CMAKE_CTEST_COMMAND} --output-on-failure --no-tests=error)
    # It builds and runs the whole suite: a minute or so on an idle machine,
    # and builds side by side on a busy one take many times that.
    time_limit(suite_timeout 1200)
    set_tests_properties(standards.suite.${compiler}.cxx${standard} PROPERTIES TIMEOUT ${suite_timeout})
  endforeach()
endforeach()
