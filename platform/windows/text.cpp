// Text at a Windows console follows its output code page: 65001 is UTF-8;
// 437 and the double-byte ones show bytes as they are, as under DOS; in any
// other single-byte one (850, 866, 1252, ...) codes go out as its bytes.

#include "platform/console.h"
#include "platform/hosted/text_home.h"
#include "platform/windows/text.h"

namespace {

constexpr UINT dos_code_page = 437;

UINT console_code_page = dos_code_page;

bool is_single_byte(UINT code_page)
{
    CPINFO information;
    return GetCPInfo(code_page, &information) && information.MaxCharSize == 1;
}

bool is_hangul_syllable(char32_t character)
{
    return character >= 0xAC00 && character <= 0xD7A3;
}

} // namespace

UINT learn_console_code_page()
{
    UINT code_page = GetConsoleOutputCP();
    if (code_page == 0)
        code_page = GetOEMCP();
    console_code_page = code_page;
    if (code_page == CP_UTF8)
        use_character_set(CharacterSet::utf8);
    else if (code_page != dos_code_page && is_single_byte(code_page))
        use_character_set(CharacterSet::single_byte);
    else
        use_character_set(CharacterSet::code_page_437);
    return code_page;
}

// No best fit here: the shared rules take only a byte that shows the very
// character, and a look-alike would show another.
int set_byte(char32_t character)
{
    wchar_t const unit = static_cast<wchar_t>(character);
    char byte = 0;
    BOOL unknown = FALSE;
    if (character >= 0x10000 ||
        WideCharToMultiByte(console_code_page, WC_NO_BEST_FIT_CHARS, &unit, 1, &byte, 1, nullptr, &unknown) != 1 ||
        unknown)
        return -1;
    return static_cast<unsigned char>(byte);
}

char32_t set_character(unsigned char byte)
{
    char const text = static_cast<char>(byte);
    wchar_t unit = 0;
    if (MultiByteToWideChar(console_code_page, MB_ERR_INVALID_CHARS, &text, 1, &unit, 1) != 1)
        return 0;
    return unit;
}

bool takes_conversion_flags(UINT code_page)
{
    return !(code_page == CP_UTF8 || code_page == CP_UTF7 || code_page == 42 || code_page == 52936 ||
             code_page == 54936 || (code_page >= 50220 && code_page <= 50229) ||
             (code_page >= 57002 && code_page <= 57011));
}

// The system's character types give what is cheap to tell: combining marks
// take no column; ideographs, kana, Hangul and fullwidth forms take two.
// Letters with accents are marked nonspacing too, but as letters as well.
int character_columns(char32_t character)
{
    wchar_t units[2];
    int count = 1;
    if (character >= 0x10000) {
        char32_t const offset = character - 0x10000;
        units[0] = static_cast<wchar_t>(0xD800 + (offset >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + (offset & 0x3FF));
        count = 2;
    } else {
        units[0] = static_cast<wchar_t>(character);
    }
    WORD types[2] = {0, 0};
    if (!GetStringTypeW(CT_CTYPE3, units, count, types))
        return 1;
    if ((types[0] & C3_NONSPACING) && !(types[0] & C3_ALPHA))
        return 0;
    bool const wide_script = (types[0] & (C3_IDEOGRAPH | C3_KATAKANA | C3_HIRAGANA)) &&
                             !(types[0] & C3_HALFWIDTH);
    if ((types[0] & C3_FULLWIDTH) || wide_script || is_hangul_syllable(character))
        return 2;
    return 1;
}

// A full row needs no line end only in a console as wide as DOS's that moved
// to the next row by itself, as DOS's did; a wider one, one that holds the
// wrap back as a terminal does, a file and a pipe all need it. Once the row
// is out, the console can be asked where it put the cursor.
void console_end_full_row()
{
    console_flush();
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &screen) &&
        screen.dwSize.X == dos_console_columns && screen.dwCursorPosition.X == 0)
        return;
    console_write("\n");
}
