# The one message for a tool that is not there: what needs it, and the
# Debian package that brings it, with the command that installs it, through
# sudo for a user who is not root.
#
#   main6_missing_package("x86_64-w64-mingw32-gcc-posix was not found" g++-mingw-w64-x86-64-posix)
function(main6_missing_package what package)
  execute_process(COMMAND id -u OUTPUT_VARIABLE user OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(user STREQUAL "0")
    set(sudo "")
  else()
    set(sudo "sudo ")
  endif()
  message(FATAL_ERROR "${what}: install the Debian package ${package}, as in\n"
                      "  ${sudo}apt-get update && ${sudo}apt-get install -y ${package}")
endfunction()
