// The Windows home's character set: the console's output code page.
#pragma once

#include <windows.h>

// The code page text is shown in: the console's, or the OEM one without a
// console. Learned once at start; 65001 makes the console a UTF-8 one.
UINT learn_console_code_page();
