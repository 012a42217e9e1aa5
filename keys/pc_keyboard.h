// keys/: PICKONE's keyboard model, the same wherever a home must make DOS
// keys of what its console gives. The PC keyboard's codes (here), the
// character set's keys, the queue that joins a character's bytes, the rows of
// terminal key sequences, the reader of sequences and strings as ECMA-48
// frames them, the decoder and the loop that reads them. No
// system is known here: a home hands in its bytes, its waits and its
// character set.
#pragma once

// The keys a PC keyboard gives a code for. Those up to F12 give 0 and a scan
// code for each modifier; the rest give characters, whatever the modifiers.
enum class PcKeyName : unsigned char {
    up, down, left, right, home, end, page_up, page_down, insert, del, back_tab,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
    enter, backspace,
    // The application keypad's keys, which give the characters printed on them.
    keypad_first,
    keypad_last = keypad_first + ('9' - '*'),
};

constexpr PcKeyName function_key_name(int number)
{
    return static_cast<PcKeyName>(static_cast<int>(PcKeyName::f1) + number - 1);
}

constexpr PcKeyName keypad_key_name(char printed)
{
    return static_cast<PcKeyName>(static_cast<int>(PcKeyName::keypad_first) + (printed - '*'));
}

// The modifiers a key is typed with, a bit each; xterm's modifier parameter
// is one more than their sum. Meta counts as Alt.
constexpr unsigned modifier_shift = 1;
constexpr unsigned modifier_alt = 2;
constexpr unsigned modifier_ctrl = 4;
constexpr unsigned modifier_meta = 8;

// Scan codes of a key alone and with each modifier.
struct PcScanCodes {
    unsigned char plain, shift, ctrl, alt;
};

// In PcKeyName's order, up to F12.
inline constexpr PcScanCodes pc_scan_codes[] = {
    {72, 72, 141, 152},   // up
    {80, 80, 145, 160},   // down
    {75, 75, 115, 155},   // left
    {77, 77, 116, 157},   // right
    {71, 71, 119, 151},   // home
    {79, 79, 117, 159},   // end
    {73, 73, 132, 153},   // page up
    {81, 81, 118, 161},   // page down
    {82, 82, 146, 162},   // insert
    {83, 83, 147, 163},   // delete
    {15, 15, 15, 15},     // Shift-Tab, with any other modifier too
    {59, 84, 94, 104},    // F1
    {60, 85, 95, 105},    // F2
    {61, 86, 96, 106},    // F3
    {62, 87, 97, 107},    // F4
    {63, 88, 98, 108},    // F5
    {64, 89, 99, 109},    // F6
    {65, 90, 100, 110},   // F7
    {66, 91, 101, 111},   // F8
    {67, 92, 102, 112},   // F9
    {68, 93, 103, 113},   // F10
    {133, 135, 137, 139}, // F11
    {134, 136, 138, 140}, // F12
};
static_assert(sizeof pc_scan_codes / sizeof pc_scan_codes[0] == static_cast<int>(PcKeyName::enter));

// The characters of the keys that have one.
constexpr unsigned char pc_enter = 13;
constexpr unsigned char pc_backspace = 8;

// Scan codes of the letter keys, a to z, which Alt with a letter gives.
inline constexpr unsigned char pc_letter_scan_codes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};
// Alt with the digits 1 to 9 gives these up, Alt-0 the last.
constexpr unsigned char pc_alt_one = 120;
constexpr unsigned char pc_alt_zero = 129;

constexpr bool pc_has_alt(unsigned modifiers)
{
    return (modifiers & (modifier_alt | modifier_meta)) != 0;
}

// The scan code of a key up to F12: Alt comes before Ctrl and Ctrl before
// Shift, as the PC keyboard takes them.
constexpr unsigned char pc_scan_code(PcKeyName name, unsigned modifiers)
{
    const PcScanCodes& codes = pc_scan_codes[static_cast<int>(name)];
    if (pc_has_alt(modifiers))
        return codes.alt;
    if (modifiers & modifier_ctrl)
        return codes.ctrl;
    if (modifiers & modifier_shift)
        return codes.shift;
    return codes.plain;
}

// Alt with a letter, in either case.
constexpr unsigned char pc_alt_letter(unsigned char letter)
{
    return pc_letter_scan_codes[(letter | 0x20) - 'a'];
}

constexpr unsigned char pc_alt_digit(unsigned char digit)
{
    return digit == '0' ? pc_alt_zero : static_cast<unsigned char>(pc_alt_one + (digit - '1'));
}

// What a key gives: a character, 0 and a scan code, or nothing.
struct PcKeyBytes {
    unsigned char bytes[2];
    int count;
};

constexpr PcKeyBytes pc_no_key{{0, 0}, 0};

constexpr PcKeyBytes pc_character_key(unsigned char character)
{
    return {{character, 0}, 1};
}

constexpr PcKeyBytes pc_scan_key(unsigned char code)
{
    return {{0, code}, 2};
}

// Any key a row can give: Alt with a key that has a character has no DOS
// code, and gives nothing.
constexpr PcKeyBytes pc_key(PcKeyName name, unsigned modifiers)
{
    if (name < PcKeyName::enter)
        return pc_scan_key(pc_scan_code(name, modifiers));
    if (pc_has_alt(modifiers))
        return pc_no_key;
    if (name == PcKeyName::enter)
        return pc_character_key(pc_enter);
    if (name == PcKeyName::backspace)
        return pc_character_key(pc_backspace);
    auto const printed = '*' + (static_cast<int>(name) - static_cast<int>(PcKeyName::keypad_first));
    return pc_character_key(static_cast<unsigned char>(printed));
}

// Alt with a typed byte: a letter (either case) or a digit; nothing for any
// other byte.
constexpr PcKeyBytes pc_alt_with(unsigned char byte)
{
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'))
        return pc_scan_key(pc_alt_letter(byte));
    if (byte >= '0' && byte <= '9')
        return pc_scan_key(pc_alt_digit(byte));
    return pc_no_key;
}
