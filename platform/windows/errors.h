// One line on the error stream, "<program>: <what>", for what the home
// itself cannot do.
#pragma once

#include <windows.h>

void report_error(const char* what);

// The same, followed by the system's own words for error.
void report_error(const char* what, DWORD error);
