// Text at a Windows console follows its output code page: 65001 is UTF-8;
// in any other the bytes go out as they are, as under DOS.

#include "platform/console.h"
#include "platform/hosted/text_home.h"
#include "platform/windows/text.h"

namespace {

// What the DOS console was wide.
constexpr SHORT dos_console_width = 80;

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
    use_utf8_text(code_page == CP_UTF8);
    return code_page;
}

bool takes_conversion_flags(UINT code_page)
{
    return !(code_page == CP_UTF8 || code_page == CP_UTF7 || code_page == 42 || code_page == 54936 ||
             (code_page >= 50220 && code_page <= 50229) || (code_page >= 57002 && code_page <= 57011));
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
// wrap back as a terminal does, a file and a pipe all need it. The row is
// out by now, so the console can be asked where it put the cursor.
void console_end_full_row()
{
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &screen) &&
        screen.dwSize.X == dos_console_width && screen.dwCursorPosition.X == 0)
        return;
    console_write("\n");
}
