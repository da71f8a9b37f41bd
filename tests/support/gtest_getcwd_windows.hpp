#pragma once

// Read by every source of GoogleTest built for Windows, ahead of its own
// headers. GoogleTest asks for the current folder once, as the first test
// registers, into a buffer of MAX_PATH bytes, and aborts when the folder
// does not fit. With UTF-8 as the code page a CJK letter takes three bytes,
// so a folder of 87 letters is enough. It asks main6_getcwd instead.

#include <direct.h>
#include <io.h>

char* main6_getcwd(char* buffer, int size);
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the C runtime's own name
#define _getcwd main6_getcwd
