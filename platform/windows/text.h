// The Windows home's character set: the console's output code page.
#pragma once

#include <windows.h>

// The code page text is shown in: the console's, or the OEM one without a
// console. Learned once at start; 65001 makes the console a UTF-8 one, and
// any other single-byte one has codes converted to its bytes.
UINT learn_console_code_page();

// Whether the conversion calls take flags and a replacement character for
// code_page: some code pages take none, and UTF-8 and GB18030 can show every
// character anyway.
bool takes_conversion_flags(UINT code_page);
