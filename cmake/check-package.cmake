# Read by CPack once it has written the packages and before it copies them
# out (CPACK_POST_BUILD_SCRIPTS). It makes each package the same bytes
# whoever builds it, and then checks it as a user gets it: unpacked into a
# new folder whose name has spaces and letters outside any ANSI code page,
# it holds exactly the files that belong, names no path of this machine, its
# programs are stripped and need no library that the target lacks, and it
# works there. A package that fails is removed, so that none ships.

include(${CPACK_MAIN6_SOURCE_DIR}/cmake/missing-package.cmake)
if(NOT CPACK_MAIN6_PYTHON)
  main6_missing_package("Python 3 writes the packages" python3)
endif()

# A short folder of its own, in the temporary folder, so that the depth of
# the build tree does not count against the unpacked test package.
execute_process(COMMAND ${CPACK_MAIN6_PYTHON} -c "import tempfile; print(tempfile.mkdtemp(prefix='main6-check-'))"
                OUTPUT_VARIABLE scratch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT IS_DIRECTORY "${scratch}")
  message(FATAL_ERROR "cannot make a folder in the temporary folder to check the packages in")
endif()
set(check_root "${scratch}/Zoë Ωmega")

# What the step checked, for whoever wants to know: beside the packages.
set(record_file "${CPACK_PACKAGE_DIRECTORY}/package-check.json")
set(record "[]")
file(REMOVE "${record_file}")

function(package_fails package)
  cmake_path(GET package FILENAME name)
  file(REMOVE_RECURSE "${scratch}")
  file(REMOVE "${package}" "${CPACK_PACKAGE_DIRECTORY}/${name}" "${CPACK_PACKAGE_DIRECTORY}/${name}.sha256")
  string(JOIN "" why ${ARGN})
  message(FATAL_ERROR "${name}: ${why}")
endfunction()

# Runs a command in the unpacked folder, standard input empty; sets
# <prefix>_status, <prefix>_out and <prefix>_err, and leaves the output in
# <prefix>.out beside the folder for a comparison byte by byte (file(READ)
# drops the carriage returns of Windows' line ends).
function(run_there prefix folder)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${folder}" INPUT_FILE /dev/null
                  OUTPUT_FILE "${check_root}/${prefix}.out" ERROR_FILE "${check_root}/${prefix}.err"
                  RESULT_VARIABLE status)
  file(READ "${check_root}/${prefix}.out" out)
  file(READ "${check_root}/${prefix}.err" err)
  set(${prefix}_status "${status}" PARENT_SCOPE)
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
endfunction()

# Whether the bytes, as string(HEX) gives them, hold the path as a whole
# path: not as a part of a longer one, such as /tmp/main6 in
# /tmp/main6-package, or /src in /build/winpthreads/src.
function(holds_path bytes path result)
  string(HEX "${path}" needle)
  string(LENGTH "${needle}" length)
  set(${result} OFF PARENT_SCOPE)
  while(TRUE)
    string(FIND "${bytes}" "${needle}" at)
    if(at EQUAL -1)
      return()
    endif()
    math(EXPR odd "${at} % 2")
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${bytes}" ${after} 2 next)
    set(previous "")
    if(at GREATER_EQUAL 2)
      math(EXPR before "${at} - 2")
      string(SUBSTRING "${bytes}" ${before} 2 previous)
    endif()
    # A letter, a digit, - . _ or a byte of a UTF-8 letter would go on with
    # the name after it; before it, a / too, as /src in .../winpthreads/src.
    set(name_byte "2d|2e|5f|3[0-9]|4[1-9a-f]|5[0-9a]|6[1-9a-f]|7[0-9a]|[89a-f][0-9a-f]")
    if(odd EQUAL 0 AND NOT next MATCHES "^(${name_byte})$" AND NOT previous MATCHES "^(${name_byte}|2f)$")
      set(${result} ON PARENT_SCOPE)
      return()
    endif()
    math(EXPR from "${at} + 1")
    string(SUBSTRING "${bytes}" ${from} -1 bytes)
  endwhile()
endfunction()

# Stripped, nothing to load that the target system lacks, no path of this
# machine compiled in, and for Windows the application manifest.
function(check_program package binary)
  file(READ "${binary}" bytes HEX)
  foreach(path IN ITEMS "${CPACK_MAIN6_SOURCE_DIR}" "${CPACK_MAIN6_BINARY_DIR}" "${CPACK_MAIN6_GOOGLETEST_DIR}")
    if(path)
      holds_path("${bytes}" "${path}" held)
      if(held)
        package_fails("${package}" "${binary} names ${path}, a path of this machine")
      endif()
    endif()
  endforeach()
  if(CPACK_MAIN6_WINDOWS)
    execute_process(COMMAND ${CPACK_MAIN6_OBJDUMP} -h -f "${binary}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT headers MATCHES "file format pei-x86-64")
      package_fails("${package}" "${CPACK_MAIN6_OBJDUMP} cannot read ${binary} as a Windows program")
    endif()
    if(headers MATCHES "HAS_SYMS")
      package_fails("${package}" "${binary} has a symbol table")
    endif()
    file(READ "${CPACK_MAIN6_MANIFEST}" manifest HEX)
    string(FIND "${bytes}" "${manifest}" at)
    if(at EQUAL -1)
      package_fails("${package}" "${binary} does not carry the application manifest ${CPACK_MAIN6_MANIFEST}")
    endif()
    execute_process(COMMAND ${CPACK_MAIN6_CMAKE} -DOBJDUMP=${CPACK_MAIN6_OBJDUMP} "-DBINARY=${binary}"
                            -P ${CPACK_MAIN6_SOURCE_DIR}/cmake/check-imports.cmake
                    OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      package_fails("${package}" "${said}")
    endif()
  else()
    execute_process(COMMAND ${CPACK_MAIN6_READELF} -S --dynamic "${binary}" OUTPUT_VARIABLE headers
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT headers MATCHES "\\.text")
      package_fails("${package}" "${CPACK_MAIN6_READELF} cannot read the sections of ${binary}")
    endif()
    if(headers MATCHES "\\.symtab")
      package_fails("${package}" "${binary} has a symbol table")
    endif()
    if(headers MATCHES "NEEDED" OR NOT headers MATCHES "no dynamic section")
      package_fails("${package}" "${binary} needs shared libraries")
    endif()
  endif()
  if(headers MATCHES "\\.(z?debug|stab)")
    package_fails("${package}" "${binary} carries debug information")
  endif()
endfunction()

if(CPACK_MAIN6_WINDOWS)
  # One Wine server for the runs below, in the build's prefix, made here if
  # no suite has run in this build tree yet.
  execute_process(COMMAND ${CPACK_MAIN6_CMAKE} -E env WINEPREFIX=${CPACK_MAIN6_WINE_PREFIX}
                          sh ${CPACK_MAIN6_WINE_SESSION} start
                          ${scratch}/wine-session.log ${CPACK_MAIN6_WINESERVER} ${CPACK_MAIN6_EMULATOR}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE "${scratch}")
    message(FATAL_ERROR "cannot start Wine to check the packages in")
  endif()
endif()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${CPACK_MAIN6_PYTHON} ${CPACK_MAIN6_SOURCE_DIR}/cmake/normalize-archive.py
                          ${package} $ENV{SOURCE_DATE_EPOCH}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    package_fails("${package}" "cannot rewrite it with its owner, modes and times fixed")
  endif()

  cmake_path(GET package FILENAME name)
  string(REGEX REPLACE "\\.(tar\\.gz|zip)$" "" top "${name}")
  if(name MATCHES "-tests\\.zip$")
    set(component tests)
  else()
    set(component program)
  endif()
  set(programs ${CPACK_MAIN6_PROGRAMS_${component}})
  set(belongs ${programs} ${CPACK_MAIN6_DOCUMENTS_${component}})
  list(SORT belongs)
  # The program that a run of the package starts; the test package runs its suite.
  list(GET programs 0 program)

  set(folder "${check_root}/${top}")
  file(REMOVE_RECURSE "${check_root}")
  file(MAKE_DIRECTORY "${check_root}")
  execute_process(COMMAND ${CPACK_MAIN6_PYTHON} ${CPACK_MAIN6_SOURCE_DIR}/cmake/unpack-archive.py
                          ${package} ${check_root}
                  ERROR_VARIABLE said RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    package_fails("${package}" "cannot unpack it: ${said}")
  endif()
  file(GLOB_RECURSE held LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  file(GLOB outside LIST_DIRECTORIES true RELATIVE "${check_root}" "${check_root}/*")
  list(SORT held)
  if(NOT held STREQUAL belongs OR NOT outside STREQUAL top)
    list(JOIN outside ", " outside)
    list(JOIN held ", " held)
    list(JOIN belongs ", " listed)
    package_fails("${package}" "holds ${outside}: ${held}\nwhere it should hold ${top}: ${listed}")
  endif()

  # A program is checked for itself; any other file is a copy of one of the
  # sources that ship, byte for byte.
  foreach(file IN LISTS held)
    if(file IN_LIST programs)
      check_program("${package}" "${folder}/${file}")
      continue()
    endif()
    cmake_path(GET file FILENAME file_name)
    set(source "")
    foreach(shipped IN LISTS CPACK_MAIN6_SOURCES)
      cmake_path(GET shipped FILENAME shipped_name)
      if(shipped_name STREQUAL file_name)
        set(source "${shipped}")
      endif()
    endforeach()
    if(NOT source)
      package_fails("${package}" "${file} is no program and none of the documents that ship")
    endif()
    execute_process(COMMAND ${CPACK_MAIN6_CMAKE} -E compare_files "${folder}/${file}" "${source}"
                    RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
      package_fails("${package}" "${file} is not the same as its source ${source}")
    endif()
  endforeach()

  if(component STREQUAL "program")
    # What the program writes, with the target's line ends.
    set(expected "${check_root}/expected.txt")
    if(CPACK_MAIN6_WINDOWS)
      configure_file("${CPACK_MAIN6_EXPECTED_OUTPUT}" "${expected}" @ONLY NEWLINE_STYLE CRLF)
    else()
      configure_file("${CPACK_MAIN6_EXPECTED_OUTPUT}" "${expected}" COPYONLY)
    endif()
    execute_process(COMMAND ${CPACK_MAIN6_CMAKE} "-DPROGRAM=${folder}/${program}" "-DEXPECTED=${expected}"
                            "-DEMULATOR=${CPACK_MAIN6_EMULATOR}" "-DDIRECTORY=${folder}"
                            "-DOUTPUT=${check_root}/run.out" -P ${CPACK_MAIN6_COMPARE_RUN}
                    OUTPUT_VARIABLE said ERROR_VARIABLE said RESULT_VARIABLE run_status)
    if(NOT run_status EQUAL 0)
      package_fails("${package}" "run from the unpacked folder: ${said}")
    endif()
    set(ran "${program} prints the 20 lines and exits 0")
    set(ran_program "${program}")
    set(ran_status 0)
    set(passed 0)
    set(failed 0)
    message(STATUS "${name}: ${ran} from ${folder}")
  else()
    # The cases' figures from GoogleTest's own report, written beside the
    # suite; the folder's contents were checked before.
    file(REMOVE "${folder}/suite.json")
    run_there(suite "${folder}" ${CPACK_MAIN6_EMULATOR} "${folder}/main6_tests.exe" --gtest_output=json:suite.json)
    set(cases 0)
    set(failed 0)
    if(EXISTS "${folder}/suite.json")
      file(READ "${folder}/suite.json" report)
      string(JSON cases ERROR_VARIABLE no_count GET "${report}" tests)
      string(JSON failed ERROR_VARIABLE no_count GET "${report}" failures)
      file(REMOVE "${folder}/suite.json")
    endif()
    math(EXPR passed "${cases} - ${failed}")
    if(NOT suite_status STREQUAL "0" OR cases EQUAL 0 OR NOT failed EQUAL 0)
      package_fails("${package}" "main6_tests.exe run from the unpacked folder exited ${suite_status}, "
                    "${passed} cases passed and ${failed} failed:\n${suite_out}\n${suite_err}")
    endif()
    set(ran "main6_tests.exe exits 0: ${passed} cases passed, ${failed} failed")
    set(ran_program main6_tests.exe)
    set(ran_status ${suite_status})
    message(STATUS "${name}: ${ran} in ${folder}")
  endif()
  list(JOIN belongs ", " listed)
  message(STATUS "${name}: holds exactly ${listed}; its documents are their sources, its programs stripped, self-contained, naming no path of this machine")
  set(entry "{}")
  string(JSON entry SET "${entry}" package "\"${name}\"")
  string(JSON entry SET "${entry}" ran "\"${ran}\"")
  string(JSON entry SET "${entry}" program "\"${ran_program}\"")
  string(JSON entry SET "${entry}" exit_status ${ran_status})
  string(JSON entry SET "${entry}" passed ${passed})
  string(JSON entry SET "${entry}" failed ${failed})
  string(JSON index LENGTH "${record}")
  string(JSON record SET "${record}" ${index} "${entry}")
endforeach()
file(WRITE "${record_file}" "${record}\n")

if(CPACK_MAIN6_WINDOWS)
  # The runs started a Wine server, which would stay a while longer.
  execute_process(COMMAND ${CPACK_MAIN6_CMAKE} -E env WINEPREFIX=${CPACK_MAIN6_WINE_PREFIX}
                          sh ${CPACK_MAIN6_WINE_SESSION} end - ${CPACK_MAIN6_WINESERVER})
endif()
file(REMOVE_RECURSE "${scratch}")
