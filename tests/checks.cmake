# The checks of the tools, each under the option or in the kind of build
# that it is for.

# The format build builds nothing: its one test has clang-format read every
# tracked C++ file.
option(MAIN6_FORMAT_CHECK "Test that clang-format would change no tracked C++ file" OFF)
if(MAIN6_FORMAT_CHECK)
  require_program(GIT git git)
  require_program(CLANG_FORMAT clang-format clang-format)
  add_test(NAME format.ClangFormatWouldChangeNoTrackedFile
           COMMAND ${CMAKE_COMMAND} -DTOOL=${CLANG_FORMAT} -DOPTIONS=--dry-run,--Werror -DMEND=-i -DGIT=${GIT}
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR} "-DPATTERNS=*.cpp,*.hpp"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-tracked.cmake)
endif()

# The sanitizer build: one whose flags were lost would pass every test and
# check nothing, so each program must load both runtimes.
if(MAIN6_INSTRUMENTATION MATCHES "-fsanitize=address,undefined")
  foreach(program main6 main6_driver main6_tests)
    add_test(NAME sanitize.${program}LoadsBothSanitizers
             COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-sanitized.cmake)
  endforeach()
endif()

# Where warnings are errors, seen by a warning planted in each file that
# the build compiles: in a build of a developers' preset, which names
# itself (MAIN6_DEVELOPERS_PRESET), in every file of the project's own code
# and in none of GoogleTest's, where the build compiles it; in a build that
# a user runs, in none, so that a newer compiler's new warning never stops
# it.
if(BUILD_TESTING AND CMAKE_EXPORT_COMPILE_COMMANDS)
  if(MAIN6_DEVELOPERS_PRESET)
    add_test(NAME build.WarningsAreErrorsOnTheProjectsCodeAlone
             COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     -DPRESET=${MAIN6_DEVELOPERS_PRESET} -DGOOGLETEST_DIR=${GOOGLETEST_SOURCE_DIR}
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-werror.cmake)
  else()
    add_test(NAME build.WarningsAreNeverErrors
             COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=${PROJECT_BINARY_DIR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-werror.cmake)
  endif()
endif()

# The coverage build: counts start from nothing before the first test, and
# gcovr reports after the last one.
option(MAIN6_COVERAGE_REPORT "Report the suite's coverage of main6.cpp as a test" OFF)
if(MAIN6_COVERAGE_REPORT)
  require_program(GCOVR gcovr gcovr)
  target_link_libraries(main6_out_of_memory PRIVATE main6_coverage_exit)
  target_link_options(main6_out_of_memory PRIVATE -Wl,--wrap=_Exit)
  add_test(NAME coverage.CountFromNothing
           COMMAND ${CMAKE_COMMAND} -DDIRECTORY=${PROJECT_BINARY_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/remove-counts.cmake)
  # The report reads the counts of the objects that compile main6.cpp
  # alone: gcov need not find the sources of the rest, which it would
  # complain of. It is a step of its own (the coverage-report test preset),
  # so that a run of some tests alone passes without it.
  add_test(NAME coverage.SuiteTakesEveryLineAndBranchOfMain6
           COMMAND ${CMAKE_COMMAND} -DGCOVR=${GCOVR} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DBINARY_DIR=${PROJECT_BINARY_DIR}
                   "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:main6>;$<TARGET_OBJECTS:main6_scenarios>,$<SEMICOLON>>"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/coverage-report.cmake)
  set_tests_properties(coverage.CountFromNothing PROPERTIES FIXTURES_SETUP counted)
  set_tests_properties(Suite.PassesWithStandardStreamsClosed Main6.UsesStandardOutputNoMoreOnceItIsClosed
                       PROPERTIES FIXTURES_REQUIRED counted)
  set(test_properties PROPERTIES FIXTURES_REQUIRED counted)
endif()

# The valgrind build, whose preset says what runs under memcheck: test01's
# pause is the stand-in, so that nothing waits.
option(MAIN6_MEMCHECK "Run the program and the scenarios under valgrind's memcheck as tests" OFF)
if(MAIN6_MEMCHECK)
  require_program(VALGRIND valgrind valgrind)
  add_test(NAME memcheck.main6
           COMMAND ${CMAKE_COMMAND} -DVALGRIND=${VALGRIND} -DLOG=${CMAKE_CURRENT_BINARY_DIR}/memcheck-main6.log
                   -DCOMMAND=$<TARGET_FILE:main6> -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/memcheck.cmake)
  foreach(scenario test01 test03 test04)
    add_test(NAME memcheck.${scenario}
             COMMAND ${CMAKE_COMMAND} -DVALGRIND=${VALGRIND} -DLOG=${CMAKE_CURRENT_BINARY_DIR}/memcheck-${scenario}.log
                     -DCOMMAND=$<TARGET_FILE:main6_driver>$<SEMICOLON>${scenario}$<SEMICOLON>${scenario}
                     -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/memcheck.cmake)
  endforeach()
  set_tests_properties(memcheck.test01 PROPERTIES
                       ENVIRONMENT_MODIFICATION PATH=path_list_prepend:${CMAKE_CURRENT_BINARY_DIR}/stand-in)
endif()

# The docs build's tests: README.md and HACKING.md as GitHub renders them,
# the run that the README prints, and every --gtest_filter that they name.
option(MAIN6_DOCS_CHECK "Test that the docs render as written and show the program as it is" OFF)
if(MAIN6_DOCS_CHECK)
  require_program(CMARK_GFM cmark-gfm cmark-gfm)
  if(NOT Python_EXECUTABLE)
    main6_missing_package("Python 3 runs the docs check" python3)
  endif()
  set(check_docs ${Python_EXECUTABLE} ${MAIN6_CHECK_DOCS})
  set(docs ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/HACKING.md)
  add_test(NAME docs.RenderAsWrittenWithEveryLinkFound COMMAND ${check_docs} check ${docs})
  add_test(NAME docs.CheckFindsABrokenFenceAndEachFailingCommand
           COMMAND ${check_docs} proof ${PROJECT_SOURCE_DIR}/README.md)
  add_test(NAME docs.ReadmePrintsTheProgramsOwnRun
           COMMAND ${check_docs} printed ${PROJECT_SOURCE_DIR}/README.md "What a run prints"
                   ${MAIN6_EXPECTED_OUTPUT})
  add_test(NAME docs.EveryGtestFilterSelectsACase COMMAND ${check_docs} selects $<TARGET_FILE:main6_tests> ${docs})
endif()

# The package step's own check finds what it is for.
if(BUILD_TESTING AND NOT WIN32 AND Python_EXECUTABLE)
  add_test(NAME package.StrayFileStopsThePackageStep
           COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND} -DBINARY_DIR=${PROJECT_BINARY_DIR}
                   -DWORK=${PROJECT_BINARY_DIR}/stray-file-check -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-stray-file.cmake)
endif()

# The lint builds' tests say what the analysers read, and that they read
# every tracked source, in every lint build, one with an analyser off too;
# the Linux one also has shellcheck and pyflakes read every tracked script.
if(MAIN6_LINT)
  require_program(GIT git git)
  add_test(NAME lint.AnalysersReadEveryTrackedSource
           COMMAND ${CMAKE_COMMAND} -DNINJA=${CMAKE_MAKE_PROGRAM} -DGIT=${GIT} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                   -DBINARY_DIR=${PROJECT_BINARY_DIR} -DOTHER_SYSTEM=${other_system}
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/analysed-sources.cmake)
  if(NOT CMAKE_CROSSCOMPILING)
    require_program(SHELLCHECK shellcheck shellcheck)
    require_program(PYFLAKES pyflakes3 pyflakes3)
    add_test(NAME lint.ShellcheckReadsEveryTrackedShellScript
             COMMAND ${CMAKE_COMMAND} -DTOOL=${SHELLCHECK} -DGIT=${GIT} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     "-DPATTERNS=*.sh,.ci/run" -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-tracked.cmake)
    add_test(NAME lint.PyflakesReadsEveryTrackedPythonScript
             COMMAND ${CMAKE_COMMAND} -DTOOL=${PYFLAKES} -DGIT=${GIT} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
                     "-DPATTERNS=*.py" -P ${CMAKE_CURRENT_SOURCE_DIR}/scripts/check-tracked.cmake)
  endif()
endif()

# The standards build builds nothing itself: its tests build the program
# and the suite with each compiler at each standard.
option(MAIN6_STANDARDS "Test that main6.cpp and the suite build at each standard" OFF)
if(MAIN6_STANDARDS)
  include(standards.cmake)
endif()
