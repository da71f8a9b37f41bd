# Cross-compiles for Windows on x86-64 with MinGW-w64 and runs what it builds
# under Wine, so that CTest runs the same suite on the target unchanged.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Headers, libraries and packages come from the target's tree only: nothing
# built for Linux may end up in a Windows binary.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Headless, quiet, and with a prefix of its own in the build tree rather than
# in $HOME. Mono and Gecko are left out: the programs here need neither.
find_program(WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
set(WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The WINEPREFIX the tests run in")
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${WINE_PREFIX} WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
    ${WINE64})
