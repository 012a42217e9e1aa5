// One line on the error stream, "<program>: <what>", for what the home
// itself cannot do, and after it the system's own words for error where
// one is given.
#pragma once

#include <windows.h>

void report_error(const char* what, DWORD error = ERROR_SUCCESS);
