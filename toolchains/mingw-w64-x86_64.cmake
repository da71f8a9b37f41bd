# Cross-compiles for Windows on x86-64 with MinGW-w64's GCC and runs what it
# builds under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/windows-toolchain-common.cmake)

set(CMAKE_C_COMPILER ${MINGW_GCC})
set(CMAKE_CXX_COMPILER ${MINGW_GXX})
