// Text at a POSIX terminal follows the locale: UTF-8, a single-byte set, or
// the C locale's bytes as they stand.

#include "platform/console.h"
#include "platform/hosted/text_home.h"
#include "platform/posix/text.h"
#include "platform/posix/widths.h"

#include <climits>
#include <clocale>
#include <cwchar>
#include <langinfo.h>

namespace {

// Neither the asked-for locale nor C.UTF-8 could be had.
bool own_widths = false;

// Each library call costs a symbol lookup at start (relocations are bound
// before main), so these few lines are done here instead.
constexpr const char* locale_variables[] = {"LC_ALL=", "LC_CTYPE=", "LANG="};

bool same(const char* text, const char* other)
{
    for (; *text == *other; ++text, ++other) {
        if (*text == '\0')
            return true;
    }
    return false;
}

// The rest of entry when it starts with prefix, else null.
const char* after(const char* entry, const char* prefix)
{
    for (; *prefix != '\0'; ++prefix, ++entry) {
        if (*entry != *prefix)
            return nullptr;
    }
    return entry;
}

// The variable that names the character set, as setlocale reads them: in
// one pass, as it runs at every start.
const char* locale_name(char** environment)
{
    constexpr std::size_t variable_count = sizeof locale_variables / sizeof locale_variables[0];
    const char* found[variable_count] = {};
    for (char** entry = environment; *entry != nullptr; ++entry) {
        if ((*entry)[0] != 'L')
            continue;
        for (std::size_t i = 0; i < variable_count; ++i) {
            const char* const value = after(*entry, locale_variables[i]);
            if (value == nullptr || *value == '\0')
                continue;
            // Nothing comes before the first: no need to read on.
            if (i == 0)
                return value;
            if (found[i] == nullptr)
                found[i] = value;
        }
    }
    for (const char* value : found) {
        if (value != nullptr)
            return value;
    }
    return "";
}

// "de_DE.UTF-8", "en_US.utf8@euro": the part after the dot says UTF-8.
bool names_utf8(const char* name)
{
    while (*name != '\0' && *name != '.')
        ++name;
    if (*name == '\0')
        return false;
    char codeset[6] = {};
    std::size_t length = 0;
    for (++name; *name != '\0' && *name != '@'; ++name) {
        if (length == sizeof codeset - 1)
            return false;
        char const c = *name;
        codeset[length++] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return same(codeset, "utf-8") || same(codeset, "utf8");
}

// The C locale's set, as glibc and musl name it.
bool is_ascii(const char* codeset)
{
    return same(codeset, "ANSI_X3.4-1968") || same(codeset, "ASCII");
}

// A lead byte in every set of more than one byte a character that glibc
// has a locale for (EUC-JP, EUC-KR, GBK, GB18030, BIG5, ...). Asking it
// instead of MB_CUR_MAX spares a library call, and its symbol lookup at start.
constexpr char multibyte_lead = '\xA1';

bool starts_longer_character(char byte)
{
    wchar_t character = 0;
    std::mbstate_t state{};
    return std::mbrtowc(&character, &byte, 1, &state) == static_cast<std::size_t>(-2);
}

CharacterSet utf8_without_locale()
{
    own_widths = std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr;
    return CharacterSet::utf8;
}

CharacterSet locale_character_set(char** environment)
{
    bool const installed = std::setlocale(LC_CTYPE, "") != nullptr;
    // A UTF-8 locale that is not installed still means a UTF-8 terminal.
    if (!installed && names_utf8(locale_name(environment)))
        return utf8_without_locale();
    const char* const codeset = nl_langinfo(CODESET);
    if (same(codeset, "UTF-8"))
        return CharacterSet::utf8;
    // With no locale named at all (cron, env -i, a container, ssh without
    // LANG) the terminal is far likelier UTF-8 than ASCII: musl decides so
    // too. A locale that could not be had was named, so its name is known.
    if (installed && is_ascii(codeset) && *locale_name(environment) == '\0')
        return utf8_without_locale();
    // The C locale's ASCII keeps its bytes as they stand, and so does a set
    // of more than one byte a character, which takes them as they stand.
    if (is_ascii(codeset) || starts_longer_character(multibyte_lead))
        return CharacterSet::code_page_437;
    return CharacterSet::single_byte;
}

} // namespace

void learn_console_text(char** environment)
{
    use_character_set(locale_character_set(environment));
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
    if (std::mbrtowc(&character, &text, 1, &state) != 1)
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
