# Cross-compiles for Windows on x86-64 with Clang, against the MinGW-w64
# headers and the C++ runtime of MinGW-w64's GCC (posix flavour), links with
# LLD and runs what it builds under Wine.
include(${CMAKE_CURRENT_LIST_DIR}/windows-toolchain-common.cmake)

windows_require(CLANG clang clang)
windows_require(CLANGXX clang++ clang)
windows_require(LLD ld.lld lld)
set(CMAKE_C_COMPILER ${CLANG})
set(CMAKE_CXX_COMPILER ${CLANGXX})
set(CMAKE_C_COMPILER_TARGET ${MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${MINGW_TRIPLE})
# The MinGW-w64 tree as the root, so that no header of this machine's own
# (from /usr/include) can stand in for one that the target lacks.
set(CMAKE_SYSROOT /usr/${MINGW_TRIPLE})

# Clang finds MinGW-w64's C headers and libraries but not GCC's C++ runtime:
# ask that GCC where its runtime lives rather than naming its version.
execute_process(COMMAND ${MINGW_GXX} -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
cmake_path(GET libgcc PARENT_PATH MINGW_GCC_RUNTIME_DIR)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
    ${MINGW_GCC_RUNTIME_DIR}/include/c++ ${MINGW_GCC_RUNTIME_DIR}/include/c++/${MINGW_TRIPLE})

# The static runtime's thread-local storage (emutls in libgcc_eh) calls
# winpthreads, which -pthread links; LLD makes a smaller program than GNU ld.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -fuse-ld=lld -L${MINGW_GCC_RUNTIME_DIR} -pthread")
