# The one message for a tool that is not there: what needs it, and the
# Debian package that brings it, with the command that installs it.
#
#   main6_missing_package("x86_64-w64-mingw32-gcc-posix was not found" g++-mingw-w64-x86-64-posix)
function(main6_missing_package what package)
  message(FATAL_ERROR "${what}: install the Debian package ${package}, as in\n"
                      "  apt-get update && apt-get install -y ${package}")
endfunction()
