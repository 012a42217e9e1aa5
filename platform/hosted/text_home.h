// What each hosted home tells the shared text rules (console_text.cpp).
#pragma once

// Called once at start with what the console's character set is.
void use_utf8_text(bool utf8);

// Columns one character takes at this home's console: 0, 1 or 2.
int character_columns(char32_t character);
