// The system's break for Ctrl-C typed while processed input is off.
#pragma once

// Breaks every process on the console, as the system does for Ctrl-C, and
// ends this one with the break's status once it has heard the break, and the
// program that started it has too.
[[noreturn]] void break_console();
