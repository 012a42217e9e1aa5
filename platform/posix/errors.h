// One line on the error stream, "<program>: <what>: <the system's words>",
// for what the home itself cannot do.
#pragma once

void report_error(const char* what, int error);
