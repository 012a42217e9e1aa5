// The POSIX home's character set, learned from the locale.
#pragma once

// Learns the locale from the environment (main's third argument);
// called once at start.
void learn_console_text(char** environment);
