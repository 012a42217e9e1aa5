// Text at a POSIX terminal follows the locale: UTF-8 or a single-byte set.

#include "platform/console.h"
#include "platform/hosted/text_home.h"
#include "platform/posix/text.h"

#include <clocale>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

void learn_console_text()
{
    std::setlocale(LC_CTYPE, "");
    use_utf8_text(std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0);
}

int character_columns(char32_t character)
{
    int const columns = wcwidth(static_cast<wchar_t>(character));
    // Controls and unassigned characters still take their byte's place.
    return columns < 0 ? 1 : columns;
}

void console_end_full_row()
{
    // Terminals hold the wrap until the next character comes, and a pipe
    // needs its line end anyway.
    console_write("\n");
}
