# Read by CPack before it writes a package. Every time stamp in a package,
# the archive's entries and the Windows programs' headers (set as CPack
# strips them) alike, comes from the last commit, so that every build of one
# commit gives the same bytes and anyone can rebuild a package and compare.
# SOURCE_DATE_EPOCH, where it is set already, wins.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_MAIN6_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch ERROR_VARIABLE git_error RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    # Any other date would give other bytes than everyone else's build.
    message(FATAL_ERROR "git cannot tell the time of the last commit, which every time stamp in the "
                        "package takes (git: ${status}):\n  ${git_error}\n"
                        "Build from a clone that git accepts, or set SOURCE_DATE_EPOCH to that time.")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
# A zip holds local time: the same in every time zone.
set(ENV{TZ} UTC)
