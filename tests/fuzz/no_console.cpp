// The key targets write nothing and read no locale: the console and the
// character set the key path links against, doing nothing.

#include "platform/console.h"
#include "platform/hosted/text_home.h"

#include <cstddef>

void console_write(const char*, std::size_t) {}

bool console_flush()
{
    return true;
}

int set_byte(char32_t)
{
    return -1;
}

char32_t set_character(unsigned char)
{
    return 0;
}

int character_columns(char32_t)
{
    return 1;
}
