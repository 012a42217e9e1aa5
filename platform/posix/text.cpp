// Text at a POSIX terminal follows the locale: UTF-8, a single-byte set, or
// the C locale's bytes as they stand. Where the locale's name says its set,
// the name alone decides, by tables of our own, so that every build and
// every machine, with the locale installed or not, writes the same.

#include "platform/console.h"
#include "platform/hosted/text_home.h"
#include "platform/posix/text.h"
#include "platform/posix/single_byte_table.h"
#include "platform/posix/widths.h"

#include <climits>
#include <clocale>
#include <cwchar>
#include <langinfo.h>

namespace {

// Each library call costs a symbol lookup at start (relocations are bound
// before main), so these few lines are done here instead.
constexpr const char* locale_variables[] = {"LC_ALL=", "LC_CTYPE=", "LANG="};

// The set of our own tables in use, or null where the C library converts.
const SingleByteSet* own_set = nullptr;
// A set the name says that neither we nor the C library know: only ASCII is
// sure to show as itself, and the rest goes out as stand-ins.
bool ascii_only = false;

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

// A codeset as glibc normalizes it to find a locale: letters in lower case
// and digits, nothing else, and "iso" before one of digits alone, so that
// "UTF-8", "utf8" and "ISO_8859-1", "88591" are one name each. Empty when
// it is too long to be one the program knows.
struct Codeset {
    char name[sizeof SingleByteSet::name] = {};
};

Codeset normalized(const char* codeset, char end = '\0')
{
    Codeset out;
    std::size_t length = 0;
    bool digits_only = true;
    for (; *codeset != '\0' && *codeset != end; ++codeset) {
        char c = *codeset;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (!(c >= 'a' && c <= 'z') && !(c >= '0' && c <= '9'))
            continue;
        digits_only = digits_only && c >= '0' && c <= '9';
        if (length == sizeof out.name - 1)
            return Codeset{};
        out.name[length++] = c;
    }
    if (length == 0 || !digits_only)
        return out;
    constexpr char iso[] = "iso";
    if (length + sizeof iso - 1 > sizeof out.name - 1)
        return Codeset{};
    Codeset prefixed;
    for (std::size_t i = 0; i < sizeof iso - 1; ++i)
        prefixed.name[i] = iso[i];
    for (std::size_t i = 0; i < length; ++i)
        prefixed.name[sizeof iso - 1 + i] = out.name[i];
    return prefixed;
}

// "de_DE.UTF-8", "en_US.iso885915@euro": the codeset after the dot, or
// empty where the name has none.
Codeset named_codeset(const char* name)
{
    while (*name != '\0' && *name != '.')
        ++name;
    return *name == '.' ? normalized(name + 1, '@') : Codeset{};
}

const SingleByteSet* own_table(const Codeset& codeset)
{
    constexpr std::size_t set_count = sizeof single_byte_sets / sizeof single_byte_sets[0] - 1;
    for (std::size_t i = 0; i < set_count; ++i) {
        if (same(single_byte_sets[i].name, codeset.name))
            return &single_byte_sets[i];
    }
    return nullptr;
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

// The set a codeset names, where the program knows it by its name alone;
// false where only the C library can tell.
bool known_set(const Codeset& codeset, CharacterSet& set)
{
    if (same(codeset.name, "utf8")) {
        set = CharacterSet::utf8;
        return true;
    }
    own_set = own_table(codeset);
    set = CharacterSet::single_byte;
    return own_set != nullptr;
}

// Only a name that does not say its set costs a setlocale: reading the
// locale's files and aliases takes more than the rest of FLANK's run.
CharacterSet locale_character_set(char** environment)
{
    const char* const name = locale_name(environment);
    // With no locale named at all (cron, env -i, a container, ssh without
    // LANG) the terminal is far likelier UTF-8 than ASCII: musl decides so too.
    if (*name == '\0')
        return CharacterSet::utf8;
    if (same(name, "C") || same(name, "POSIX"))
        return CharacterSet::code_page_437;
    CharacterSet set{};
    // Installed or not, a locale whose name says its set means a terminal
    // in that set.
    Codeset const named = named_codeset(name);
    if (known_set(named, set))
        return set;
    bool const says_set = named.name[0] != '\0';
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        ascii_only = says_set;
        return says_set ? CharacterSet::single_byte : CharacterSet::code_page_437;
    }
    const char* const codeset = nl_langinfo(CODESET);
    Codeset const given = normalized(codeset);
    // musl takes every name for UTF-8, the one it names too.
    if (says_set && same(given.name, "utf8")) {
        ascii_only = true;
        return CharacterSet::single_byte;
    }
    if (known_set(given, set))
        return set;
    // The C locale's ASCII keeps its bytes as they stand, and so does a set
    // of more than one byte a character, which takes them as they stand.
    if (is_ascii(codeset) || starts_longer_character(multibyte_lead))
        return CharacterSet::code_page_437;
    return CharacterSet::single_byte;
}

// The run of own_set that holds byte, or null where its character is the
// byte's own code point.
const ByteRun* run_of(unsigned char byte)
{
    const ByteRun* const end = byte_runs + own_set[1].first_run;
    for (const ByteRun* run = byte_runs + own_set->first_run; run != end; ++run) {
        if (static_cast<unsigned char>(byte - run->first_byte) < run->count)
            return run;
    }
    return nullptr;
}

int own_set_byte(char32_t character)
{
    const ByteRun* const end = byte_runs + own_set[1].first_run;
    for (const ByteRun* run = byte_runs + own_set->first_run; run != end; ++run) {
        if (run->first_character != 0 && character - char32_t{run->first_character} < run->count)
            return run->first_byte + static_cast<int>(character - char32_t{run->first_character});
    }
    // A code point of the upper half that no run moved is its own byte.
    bool const own_byte =
        character < 0x80 || (character <= 0xFF && run_of(static_cast<unsigned char>(character)) == nullptr);
    return own_byte ? static_cast<int>(character) : -1;
}

char32_t own_set_character(unsigned char byte)
{
    const ByteRun* const run = run_of(byte);
    if (run == nullptr)
        return byte;
    return run->first_character == 0 ? 0 : char32_t{run->first_character} + static_cast<char32_t>(byte - run->first_byte);
}

} // namespace

void learn_console_text(char** environment)
{
    use_character_set(locale_character_set(environment));
}

int set_byte(char32_t character)
{
    if (ascii_only)
        return character < 0x80 ? static_cast<int>(character) : -1;
    if (own_set != nullptr)
        return own_set_byte(character);
    char bytes[MB_LEN_MAX];
    std::mbstate_t state{};
    std::size_t const length = std::wcrtomb(bytes, static_cast<wchar_t>(character), &state);
    return length == 1 ? static_cast<unsigned char>(bytes[0]) : -1;
}

char32_t set_character(unsigned char byte)
{
    if (ascii_only)
        return byte < 0x80 ? byte : 0;
    if (own_set != nullptr)
        return own_set_character(byte);
    char const text = static_cast<char>(byte);
    wchar_t character = 0;
    std::mbstate_t state{};
    if (std::mbrtowc(&character, &text, 1, &state) != 1)
        return 0;
    return static_cast<char32_t>(character);
}

int character_columns(char32_t character)
{
    return unicode_columns(character);
}

void console_end_full_row()
{
    // Terminals hold the wrap until the next character comes, and a pipe
    // needs its line end anyway.
    console_write("\n");
}
