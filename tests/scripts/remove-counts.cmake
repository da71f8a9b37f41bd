# Removes the coverage counts under DIRECTORY, so that a run of the suite
# counts from nothing rather than adding to an earlier run's counts.
file(GLOB_RECURSE counts "${DIRECTORY}/*.gcda")
if(counts)
  file(REMOVE ${counts})
endif()
