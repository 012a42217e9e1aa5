// Keys on Windows. At the console, key events are read as input records, so
// nothing is echoed and type-ahead is kept; a key with no character code
// becomes 0 and its DOS scan code, as at a DOS console, and Ctrl-C stays the
// system's break. Characters come as the code page 437 code of the character
// where it has one (as FLANK writes them), else in the console's code page.
// Redirected input is read byte by byte up to its end.

#include "platform/console.h"
#include "platform/hosted/utf8_keys.h"
#include "platform/windows/console_break.h"
#include "platform/windows/errors.h"
#include "platform/windows/text.h"

#include <cstdlib>
#include <windows.h>

namespace {

constexpr wchar_t control_c = 0x03;
constexpr unsigned char shift_tab = 15;
constexpr unsigned char alt_one = 120;
constexpr unsigned char alt_zero = 129;

// DOS scan codes of a key alone and with each modifier. The cursor and
// editing keys are also on the numeric keypad.
struct PcKey {
    WORD virtual_key;
    unsigned char plain, shift, ctrl, alt;
    bool also_on_keypad;
};

constexpr PcKey pc_keys[] = {
    {VK_UP, 72, 72, 141, 152, true},     {VK_DOWN, 80, 80, 145, 160, true},
    {VK_LEFT, 75, 75, 115, 155, true},   {VK_RIGHT, 77, 77, 116, 157, true},
    {VK_HOME, 71, 71, 119, 151, true},   {VK_END, 79, 79, 117, 159, true},
    {VK_PRIOR, 73, 73, 132, 153, true},  {VK_NEXT, 81, 81, 118, 161, true},
    {VK_INSERT, 82, 82, 146, 162, true}, {VK_DELETE, 83, 83, 147, 163, true},
    {VK_F1, 59, 84, 94, 104, false},  {VK_F2, 60, 85, 95, 105, false},
    {VK_F3, 61, 86, 96, 106, false},  {VK_F4, 62, 87, 97, 107, false},
    {VK_F5, 63, 88, 98, 108, false},  {VK_F6, 64, 89, 99, 109, false},
    {VK_F7, 65, 90, 100, 110, false},  {VK_F8, 66, 91, 101, 111, false},
    {VK_F9, 67, 92, 102, 112, false},  {VK_F10, 68, 93, 103, 113, false},
    {VK_F11, 133, 135, 137, 139, false},  {VK_F12, 134, 136, 138, 140, false},
};

enum class Input { unknown, console, stream };
Input input_kind = Input::unknown;
HANDLE input;
KeyQueue keys;
wchar_t high_surrogate = 0;

void deliver_scan_code(unsigned char code)
{
    unsigned char const bytes[2] = {0, code};
    keys.take(bytes, 2);
}

bool alt_alone(DWORD state)
{
    // Right Alt with Left Ctrl is AltGr, which types characters.
    return (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) &&
           !(state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED));
}

// The scan code of a key that has no character code, or 0 for keys of no
// interest (Shift, Ctrl and the like alone).
unsigned char scan_code(const KEY_EVENT_RECORD& key)
{
    DWORD const state = key.dwControlKeyState;
    for (const PcKey& entry : pc_keys) {
        if (entry.virtual_key != key.wVirtualKeyCode)
            continue;
        if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) {
            // Alt with a keypad key (not the enhanced cursor block) types a
            // character code digit by digit, as under DOS: no key of its own.
            if (entry.also_on_keypad && !(state & ENHANCED_KEY))
                return 0;
            return entry.alt;
        }
        if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED))
            return entry.ctrl;
        return state & SHIFT_PRESSED ? entry.shift : entry.plain;
    }
    return 0;
}

// Alt with a letter or a digit has no character under DOS, only a scan code.
unsigned char alt_scan_code(const KEY_EVENT_RECORD& key)
{
    WORD const virtual_key = key.wVirtualKeyCode;
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return static_cast<unsigned char>(key.wVirtualScanCode);
    if (virtual_key >= '1' && virtual_key <= '9')
        return static_cast<unsigned char>(alt_one + (virtual_key - '1'));
    if (virtual_key == '0')
        return alt_zero;
    return 0;
}

// A character in the console's code page: its bytes, or none when the code
// page cannot show it.
void deliver_in_code_page(const wchar_t* units, int count)
{
    UINT code_page = GetConsoleCP();
    if (code_page == 0)
        code_page = GetOEMCP();
    bool const flags = takes_conversion_flags(code_page);
    char bytes[utf8_longest];
    BOOL unknown = FALSE;
    int const length = WideCharToMultiByte(code_page, flags ? WC_NO_BEST_FIT_CHARS : 0, units, count, bytes,
                                           sizeof bytes, flags ? "?" : nullptr, flags ? &unknown : nullptr);
    if (length > 0 && !unknown)
        keys.take(reinterpret_cast<const unsigned char*>(bytes), length);
}

void deliver_character(wchar_t unit)
{
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate = unit;
        return;
    }
    wchar_t units[2] = {unit, 0};
    int count = 1;
    char32_t character = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF && high_surrogate != 0) {
        units[0] = high_surrogate;
        units[1] = unit;
        count = 2;
        character = 0x10000 + ((static_cast<char32_t>(high_surrogate) - 0xD800) << 10) + (unit - 0xDC00);
    }
    high_surrogate = 0;
    if (!console_is_utf8()) {
        deliver_in_code_page(units, count);
        return;
    }
    keys.put(console_character_key(character));
}

bool read_console_key()
{
    INPUT_RECORD record;
    DWORD got = 0;
    if (!ReadConsoleInputW(input, &record, 1, &got) || got != 1)
        return false;
    if (record.EventType != KEY_EVENT)
        return true;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    wchar_t const unit = key.uChar.UnicodeChar;
    if (!key.bKeyDown) {
        // A character typed as Alt and its code on the keypad comes with
        // the release of Alt.
        if (key.wVirtualKeyCode == VK_MENU && unit != 0)
            deliver_character(unit);
        return true;
    }
    if (unit == control_c)
        break_console();  // processed input is off: do what the system would
    if (key.wVirtualKeyCode == VK_TAB && (key.dwControlKeyState & SHIFT_PRESSED)) {
        deliver_scan_code(shift_tab);
    } else if (unit != 0 && alt_alone(key.dwControlKeyState) && alt_scan_code(key) != 0) {
        deliver_scan_code(alt_scan_code(key));
    } else if (unit != 0) {
        deliver_character(unit);
    } else if (unsigned char const code = scan_code(key); code != 0) {
        deliver_scan_code(code);
    }
    return true;
}

bool read_stream_byte()
{
    unsigned char byte;
    DWORD got = 0;
    if (!ReadFile(input, &byte, 1, &got, nullptr)) {
        // A pipe whose writer is done has simply ended.
        DWORD const error = GetLastError();
        if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
            report_error("cannot read the keys", error);
            return false;
        }
        got = 0;
    }
    if (got != 1) {
        bool const held = keys.holding();
        keys.release_held();
        return held;
    }
    keys.take(&byte, 1);
    return true;
}

// Bytes read ahead and not used go back to a file for the next reader.
void give_back_read_ahead()
{
    LARGE_INTEGER back;
    back.QuadPart = -static_cast<LONGLONG>(keys.bytes_waiting());
    if (back.QuadPart != 0 && GetFileType(input) == FILE_TYPE_DISK)
        SetFilePointerEx(input, back, nullptr, FILE_CURRENT);
}

} // namespace

int console_read_key()
{
    if (input_kind == Input::unknown) {
        input = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode;
        input_kind = GetConsoleMode(input, &mode) ? Input::console : Input::stream;
        if (input_kind == Input::stream)
            atexit(give_back_read_ahead);
    }
    for (;;) {
        if (int const key = keys.next(); key >= 0)
            return key;
        bool const more = input_kind == Input::console ? read_console_key() : read_stream_byte();
        if (!more)
            return end_of_input;
    }
}
