# Fails unless PROGRAM loads both the AddressSanitizer and the
# UndefinedBehaviorSanitizer runtimes: a sanitizer build whose flags were
# lost would pass every test and check nothing.
#
#   cmake -DPROGRAM=... -P check-sanitized.cmake
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES ${PROGRAM} RESOLVED_DEPENDENCIES_VAR libraries)
foreach(runtime asan ubsan)
  list(FILTER libraries EXCLUDE REGEX "^$")
  set(found ${libraries})
  list(FILTER found INCLUDE REGEX "/lib${runtime}\\.so")
  if(NOT found)
    message(FATAL_ERROR "${PROGRAM} does not load lib${runtime}: ${libraries}")
  endif()
  message("${PROGRAM}: ${found}")
endforeach()
