# Read by CPack before it writes a package. Every time stamp in a package,
# the archive's entries and the Windows program's header (set as CPack strips
# it) alike, comes from the last commit, so that every build of one commit
# gives the same bytes and anyone can rebuild a package and compare.
# SOURCE_DATE_EPOCH, where it is set already, wins.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C "${CPACK_MAIN6_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    # Not a clone, or no git: a fixed time rather than the present one.
    set(epoch 946684800) # 2000-01-01 00:00:00 UTC
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
# A zip holds local time: the same in every time zone.
set(ENV{TZ} UTC)
