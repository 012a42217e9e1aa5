// The POSIX home's character set, learned from the locale.
#pragma once

// Reads LC_CTYPE from the environment; called once at start.
void learn_console_text();
