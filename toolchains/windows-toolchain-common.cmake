# What every toolchain for Windows on x86-64 shares: the target, the MinGW-w64
# headers and libraries, and Wine as the emulator, so that CTest runs the same
# suite on the target unchanged. Included by the toolchain files beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)

include(${CMAKE_CURRENT_LIST_DIR}/../cmake/missing-package.cmake)

# One clear message for a missing piece. After a toolchain file has failed,
# CMake runs none of its own scripts, yet still asks for the build program
# (and runs it with --version) and for the compiler, and would add an error
# for each that misleads: it names Ninja. Stand-ins for this one configure
# run, CMake itself as the build program, keep this message the only one.
function(windows_require variable program package)
  find_program(${variable} ${program} PATHS ${ARGN})
  if(NOT ${variable})
    set(CMAKE_MAKE_PROGRAM ${CMAKE_COMMAND} PARENT_SCOPE)
    set(CMAKE_CXX_COMPILER "${program} (missing)" PARENT_SCOPE)
    main6_missing_package("${program} was not found" ${package})
  endif()
endfunction()

# The posix flavour of MinGW-w64's GCC, whose runtime has std::thread.
windows_require(MINGW_GCC ${MINGW_TRIPLE}-gcc-posix g++-mingw-w64-x86-64-posix)
windows_require(MINGW_GXX ${MINGW_TRIPLE}-g++-posix g++-mingw-w64-x86-64-posix)
# Wine: on PATH, or where Debian keeps it, and its server beside it.
windows_require(WINE64 wine64 wine64 /usr/lib/wine)
cmake_path(GET WINE64 PARENT_PATH wine_directory)
windows_require(WINESERVER wineserver wine64 ${wine_directory} NO_DEFAULT_PATH)
# Without its preloader, which reserves the address ranges that Windows
# programs need before the system's loader can take them, Wine fails now and
# then to start a process under address-space randomisation ("failed to map
# the shared user data", error 1359 to the program that started it).
windows_require(WINE64_PRELOADER wine64-preloader wine64-preloader ${wine_directory} NO_DEFAULT_PATH)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
windows_require(MINGW_STRIP ${MINGW_TRIPLE}-strip binutils-mingw-w64-x86-64)
set(CMAKE_STRIP ${MINGW_STRIP} CACHE FILEPATH "Strips what is installed")

# Every program, the tests' included, carries its C and C++ runtime, so that
# it runs on a bare Windows with nothing beside it. A toolchain's flags count
# at the first configure of a build tree only.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Headers, libraries and packages come from the target's tree only: nothing
# built for Linux may end up in a Windows binary.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Headless, with a prefix of its own in the build tree rather than in $HOME,
# and quiet but for the errors of Wine's loader, which say why a program
# could not start; a good run says nothing there, while other channels note
# on every run that there is no display. Mono and Gecko are left out: the
# programs here need neither; so is the menu builder, which would put menu
# and desktop entries for the prefix into the user's home. The font cache
# that fontconfig makes for Wine, which a user other than root would find
# in their home, goes in the build tree.
# Wine names Unix files in the locale's character set: under the POSIX
# locale, a folder in other letters than ASCII has no Windows name. UTF-8
# for the characters only, so that Wine's language still follows the
# user's. The tests that make prefixes of their own take the same.
set(WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The WINEPREFIX the tests run in")
set(WINE_ENVIRONMENT
    "LC_CTYPE=C.UTF-8;WINEDEBUG=-all,err+module,err+process,err+virtual;WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/wine-cache"
    CACHE STRING "The environment of every Wine run, but its prefix")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env WINEPREFIX=${WINE_PREFIX} ${WINE_ENVIRONMENT} ${WINE64})
