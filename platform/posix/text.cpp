// Text at a POSIX terminal follows the locale: UTF-8, a single-byte set, or
// the C locale's bytes as they stand.

#include "platform/console.h"
#include "platform/hosted/text_home.h"
#include "platform/posix/text.h"
#include "platform/posix/widths.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <langinfo.h>

namespace {

// Neither the asked-for locale nor C.UTF-8 could be had.
bool own_widths = false;

constexpr const char* locale_variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};

// The variable that names the character set, as setlocale reads them.
const char* locale_name()
{
    for (const char* variable : locale_variables) {
        const char* const value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return "";
}

bool same_letters(const char* text, const char* lower_case, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower_case[i])
            return false;
    }
    return true;
}

// "de_DE.UTF-8", "en_US.utf8@euro": the part after the dot says UTF-8.
bool names_utf8(const char* name)
{
    const char* const dot = std::strchr(name, '.');
    if (dot == nullptr)
        return false;
    const char* const codeset = dot + 1;
    std::size_t const length = std::strcspn(codeset, "@");
    return (length == 5 && same_letters(codeset, "utf-8", 5)) ||
           (length == 4 && same_letters(codeset, "utf8", 4));
}

CharacterSet locale_character_set()
{
    if (std::setlocale(LC_CTYPE, "") == nullptr && names_utf8(locale_name())) {
        // A UTF-8 locale that is not installed still means a UTF-8 terminal.
        own_widths = std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr;
        return CharacterSet::utf8;
    }
    const char* const codeset = nl_langinfo(CODESET);
    if (std::strcmp(codeset, "UTF-8") == 0)
        return CharacterSet::utf8;
    // The C locale's ASCII keeps its bytes as they stand, and so does a set
    // of more than one byte a character, which takes them as they stand.
    if (MB_CUR_MAX == 1 && std::strcmp(codeset, "ANSI_X3.4-1968") != 0)
        return CharacterSet::single_byte;
    return CharacterSet::code_page_437;
}

} // namespace

void learn_console_text()
{
    use_character_set(locale_character_set());
}

int set_byte(char32_t character)
{
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    std::size_t const length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    return length == 1 ? static_cast<unsigned char>(bytes[0]) : -1;
}

char32_t set_character(unsigned char byte)
{
    char const text = static_cast<char>(byte);
    wchar_t character = 0;
    std::mbstate_t state{};
    if (std::mbrtowc(&character, &text, 1, &state) != 1 || std::iswcntrl(static_cast<wint_t>(character)))
        return 0;
    return static_cast<char32_t>(character);
}

int character_columns(char32_t character)
{
    if (own_widths)
        return unicode_columns(character);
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
