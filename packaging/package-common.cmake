# What the package step's three scripts share. CPack reads them in turn
# once it has written the packages and before it copies them out
# (CPACK_POST_BUILD_SCRIPTS): package-archive.cmake makes each archive the
# same bytes whoever builds it, package-contents.cmake checks what it holds,
# and package-run.cmake runs it from its unpacked folder and writes the
# record of what the runs showed. A package that fails any of them is
# removed, so that none ships.

# CPack reads each script even after an earlier one has failed: a script
# that finds package_refused set stops at once.
get_property(package_refused GLOBAL PROPERTY MAIN6_PACKAGE_REFUSED)
include(${CPACK_MAIN6_SOURCE_DIR}/cmake/missing-package.cmake)
if(NOT package_refused AND NOT CPACK_MAIN6_PYTHON)
  set_property(GLOBAL PROPERTY MAIN6_PACKAGE_REFUSED TRUE)
  main6_missing_package("Python 3 writes the packages" python3)
endif()

# What the step checked, for whoever wants to know: beside the packages.
set(package_record "${CPACK_PACKAGE_DIRECTORY}/package-check.json")

# A short folder of its own, in the temporary folder, so that the depth of
# the build tree does not count against the unpacked test package; it holds
# a folder whose name has a space and letters outside any ANSI code page.
macro(package_scratch)
  execute_process(COMMAND ${CPACK_MAIN6_PYTHON} -c "import tempfile; print(tempfile.mkdtemp(prefix='main6-check-'))"
                  OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT IS_DIRECTORY "${scratch}")
    message(FATAL_ERROR "cannot make a folder in the temporary folder to check the packages in")
  endif()
  set(check_root "${scratch}/Zoë Ωmega")
endmacro()

# Removes the packages, their copies and checksums, the record and the
# scratch folder, and stops the step saying why. A script that holds
# something open that must end with it, as a Wine session, names the
# command that ends it in package_on_failure.
function(package_fails packages)
  if(package_on_failure)
    cmake_language(CALL ${package_on_failure})
  endif()
  set(names "")
  foreach(package IN LISTS packages)
    cmake_path(GET package FILENAME name)
    file(REMOVE "${package}" "${CPACK_PACKAGE_DIRECTORY}/${name}" "${CPACK_PACKAGE_DIRECTORY}/${name}.sha256")
    list(APPEND names "${name}")
  endforeach()
  if(scratch)
    file(REMOVE_RECURSE "${scratch}")
  endif()
  file(REMOVE "${package_record}")
  set_property(GLOBAL PROPERTY MAIN6_PACKAGE_REFUSED TRUE)
  list(JOIN names ", " names)
  string(JOIN "" why ${ARGN})
  message(FATAL_ERROR "${names}: ${why}")
endfunction()

# The component that a package holds, from the file names that the build
# gave the components' archives.
function(package_component package result)
  cmake_path(GET package FILENAME name)
  foreach(component IN LISTS CPACK_MAIN6_COMPONENTS)
    string(TOUPPER "${component}" upper)
    set(archive "${CPACK_ARCHIVE_${upper}_FILE_NAME}")
    if(name STREQUAL "${archive}.tar.gz" OR name STREQUAL "${archive}.zip")
      set(${result} ${component} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  package_fails("${package}" "holds none of the components ${CPACK_MAIN6_COMPONENTS}")
endfunction()

# Unpacks the package alone into the scratch folder's check_root; sets
# package_top, the one folder that it must make, and package_folder, its
# path.
function(package_unpack package)
  cmake_path(GET package FILENAME name)
  string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top "${name}")
  file(REMOVE_RECURSE "${check_root}")
  file(MAKE_DIRECTORY "${check_root}")
  execute_process(COMMAND ${CPACK_MAIN6_PYTHON} ${CPACK_MAIN6_UNPACK_ARCHIVE}
                          ${package} ${check_root}
                  ERROR_VARIABLE said RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    package_fails("${package}" "cannot unpack it: ${said}")
  endif()
  set(package_top "${top}" PARENT_SCOPE)
  set(package_folder "${check_root}/${top}" PARENT_SCOPE)
endfunction()
