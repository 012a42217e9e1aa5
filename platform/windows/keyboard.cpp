// Keys on Windows. At the console, key events are read as input records, so
// nothing is echoed and type-ahead is kept; a key with no character code
// becomes 0 and its DOS scan code, as at a DOS console, and Ctrl-C stays the
// system's break. Characters come as the code page 437 code of the character
// where it has one (as FLANK writes them), else in the console's code page.
// Redirected input is read byte by byte up to its end. Where a program
// before us turned virtual-terminal input on and left it so, the console
// hands keys and a terminal's replies over as the characters of their
// sequences: those are decoded as at a POSIX terminal.

#include "keys/key_decoder.h"
#include "keys/key_queue.h"
#include "keys/key_table.h"
#include "keys/pc_keyboard.h"
#include "platform/console.h"
#include "platform/windows/console_break.h"
#include "platform/windows/errors.h"
#include "platform/windows/text.h"

#include <cstdlib>
#include <windows.h>

namespace {

constexpr wchar_t control_c = 0x03;

// The key of the PC keyboard each virtual key is. The cursor and editing
// keys are also on the numeric keypad.
struct VirtualKey {
    WORD code;
    PcKeyName key;
    bool also_on_keypad;
};

constexpr VirtualKey virtual_keys[] = {
    {VK_UP, PcKeyName::up, true},         {VK_DOWN, PcKeyName::down, true},
    {VK_LEFT, PcKeyName::left, true},     {VK_RIGHT, PcKeyName::right, true},
    {VK_HOME, PcKeyName::home, true},     {VK_END, PcKeyName::end, true},
    {VK_PRIOR, PcKeyName::page_up, true}, {VK_NEXT, PcKeyName::page_down, true},
    {VK_INSERT, PcKeyName::insert, true}, {VK_DELETE, PcKeyName::del, true},
    {VK_F1, PcKeyName::f1, false},   {VK_F2, PcKeyName::f2, false},   {VK_F3, PcKeyName::f3, false},
    {VK_F4, PcKeyName::f4, false},   {VK_F5, PcKeyName::f5, false},   {VK_F6, PcKeyName::f6, false},
    {VK_F7, PcKeyName::f7, false},   {VK_F8, PcKeyName::f8, false},   {VK_F9, PcKeyName::f9, false},
    {VK_F10, PcKeyName::f10, false}, {VK_F11, PcKeyName::f11, false}, {VK_F12, PcKeyName::f12, false},
};

enum class Input { unknown, console, stream };
Input input_kind = Input::unknown;
HANDLE input;
// Its character set is the console's, learned at start.
constinit KeyQueue keys(CharacterKeys{});
wchar_t high_surrogate = 0;
// Virtual-terminal input: the console's characters go through the decoder,
// which waits this long for the rest of a sequence.
bool terminal_input = false;
constinit KeyTable key_table;
constinit KeyDecoder decoder(key_table, keys);
DWORD sequence_wait = sequence_wait_ms;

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
    for (const VirtualKey& entry : virtual_keys) {
        if (entry.code != key.wVirtualKeyCode)
            continue;
        if (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) {
            // Alt with a keypad key (not the enhanced cursor block) types a
            // character code digit by digit, as under DOS: no key of its own.
            if (entry.also_on_keypad && !(state & ENHANCED_KEY))
                return 0;
            return pc_scan_code(entry.key, modifier_alt);
        }
        if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED))
            return pc_scan_code(entry.key, modifier_ctrl);
        return pc_scan_code(entry.key, state & SHIFT_PRESSED ? modifier_shift : 0);
    }
    return 0;
}

// Alt with a letter or a digit has no character under DOS, only a scan
// code: a letter key's is the one the console gives, as the layout has it.
unsigned char alt_scan_code(const KEY_EVENT_RECORD& key)
{
    WORD const virtual_key = key.wVirtualKeyCode;
    if (virtual_key >= 'A' && virtual_key <= 'Z')
        return static_cast<unsigned char>(key.wVirtualScanCode);
    if (virtual_key >= '0' && virtual_key <= '9')
        return pc_alt_digit(static_cast<unsigned char>(virtual_key));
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
    if (!keys.characters().joins_utf8()) {
        deliver_in_code_page(units, count);
        return;
    }
    keys.put(keys.characters().character_key(character));
}

// A sequence's bytes are ASCII; any other character inside a control
// string or a mouse report is part of it, and elsewhere ends the sequence
// under way.
void terminal_character(wchar_t unit)
{
    if (unit < 0x80) {
        decoder.feed(static_cast<unsigned char>(unit));
        return;
    }
    if (decoder.takes_any_character()) {
        // A character in its place: the report counts its bytes.
        decoder.feed(' ');
        return;
    }
    decoder.time_out();
    deliver_character(unit);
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
        deliver_scan_code(pc_scan_code(PcKeyName::back_tab, modifier_shift));
    } else if (unit != 0 && alt_alone(key.dwControlKeyState) && alt_scan_code(key) != 0) {
        deliver_scan_code(alt_scan_code(key));
    } else if (unit != 0 && terminal_input) {
        terminal_character(unit);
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

void start_terminal_input()
{
    terminal_input = true;
    key_table.use_built_in_rows();
    // Backspace comes as DEL, as from a terminal.
    decoder.set_erase(0x7f);
    sequence_wait = static_cast<DWORD>(sequence_wait_from(std::getenv("ESCDELAY")));
}

} // namespace

Read console_read_key()
{
    if (input_kind == Input::unknown) {
        keys.set_characters(console_character_keys());
        input = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode;
        input_kind = GetConsoleMode(input, &mode) ? Input::console : Input::stream;
        if (input_kind == Input::stream)
            atexit(give_back_read_ahead);
        if (input_kind == Input::console && (mode & ENABLE_VIRTUAL_TERMINAL_INPUT) != 0)
            start_terminal_input();
    }
    for (;;) {
        if (!keys.empty())
            return Read::key(keys.next());
        if (decoder.pending() && WaitForSingleObject(input, sequence_wait) == WAIT_TIMEOUT) {
            decoder.time_out();
            continue;
        }
        bool const more = input_kind == Input::console ? read_console_key() : read_stream_byte();
        if (!more)
            return Read::input_ended();
    }
}
