#include "platform/posix/key_decoder.h"

namespace {

constexpr unsigned char escape = 0x1b;
constexpr unsigned char dos_backspace = 8;
constexpr unsigned param_limit = 9999;

// Scan codes a PC keyboard gives for a key alone and with each modifier.
struct PcKey {
    unsigned char plain, shift, ctrl, alt;
};

constexpr PcKey up{72, 72, 141, 152};
constexpr PcKey down{80, 80, 145, 160};
constexpr PcKey left{75, 75, 115, 155};
constexpr PcKey right{77, 77, 116, 157};
constexpr PcKey home{71, 71, 119, 151};
constexpr PcKey end{79, 79, 117, 159};
constexpr PcKey page_up{73, 73, 132, 153};
constexpr PcKey page_down{81, 81, 118, 161};
constexpr PcKey insert{82, 82, 146, 162};
constexpr PcKey del{83, 83, 147, 163};
constexpr PcKey back_tab{15, 15, 15, 15};

constexpr PcKey function_key(int n)
{
    if (n == 11)
        return {133, 135, 137, 139};
    if (n == 12)
        return {134, 136, 138, 140};
    auto const i = static_cast<unsigned char>(n - 1);
    return {static_cast<unsigned char>(59 + i), static_cast<unsigned char>(84 + i),
            static_cast<unsigned char>(94 + i), static_cast<unsigned char>(104 + i)};
}

// Final bytes of CSI and SS3 sequences (xterm, VT100 application mode).
struct FinalKey {
    unsigned char final_byte;
    PcKey key;
};

constexpr FinalKey final_keys[] = {
    {'A', up},   {'B', down}, {'C', right},          {'D', left},           {'H', home},
    {'F', end},  {'P', function_key(1)}, {'Q', function_key(2)}, {'R', function_key(3)},
    {'S', function_key(4)}, {'Z', back_tab},
};

// VT220 and rxvt "ESC [ n ~" numbers.
struct NumberKey {
    unsigned char number;
    PcKey key;
};

constexpr NumberKey number_keys[] = {
    {1, home}, {2, insert}, {3, del}, {4, end}, {5, page_up}, {6, page_down}, {7, home}, {8, end},
    {11, function_key(1)}, {12, function_key(2)}, {13, function_key(3)}, {14, function_key(4)},
    {15, function_key(5)}, {17, function_key(6)}, {18, function_key(7)}, {19, function_key(8)},
    {20, function_key(9)}, {21, function_key(10)}, {23, function_key(11)}, {24, function_key(12)},
};

// Scan codes of the letter keys, a to z, which Alt+letter gives.
constexpr unsigned char letter_scan_codes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};
constexpr unsigned char alt_one = 120;
constexpr unsigned char alt_zero = 129;

// xterm's modifier parameter is 1 + a bit set of these.
constexpr unsigned modifier_shift = 1;
constexpr unsigned modifier_alt = 2;
constexpr unsigned modifier_ctrl = 4;
constexpr unsigned modifier_meta = 8;

constexpr KeyBytes nothing{{0, 0}, 0};

constexpr KeyBytes one(unsigned char byte)
{
    return {{byte, 0}, 1};
}

constexpr KeyBytes scan(unsigned char code)
{
    return {{0, code}, 2};
}

KeyBytes with_modifiers(const PcKey& key, unsigned modifiers)
{
    if (modifiers & (modifier_alt | modifier_meta))
        return scan(key.alt);
    if (modifiers & modifier_ctrl)
        return scan(key.ctrl);
    if (modifiers & modifier_shift)
        return scan(key.shift);
    return scan(key.plain);
}

unsigned modifiers_from(unsigned param)
{
    return param > 1 ? param - 1 : 0;
}

bool is_letter(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// Application keypad keys in SS3 form give the characters printed on them.
KeyBytes keypad_character(unsigned char final_byte)
{
    if (final_byte == 'M')
        return one('\r');
    if (final_byte >= 'j' && final_byte <= 'y')
        return one(static_cast<unsigned char>(final_byte - 'j' + '*'));
    return nothing;
}

} // namespace

KeyBytes KeyDecoder::character(unsigned char byte) const
{
    if (erase_ >= 0 && byte == erase_)
        return one(dos_backspace);
    return one(byte);
}

void KeyDecoder::start_sequence(State state)
{
    state_ = state;
    params_[0] = params_[1] = 0;
    param_index_ = 0;
    length_ = 0;
    malformed_ = false;
}

KeyBytes KeyDecoder::feed(unsigned char byte)
{
    switch (state_) {
    case State::ground:
        if (byte == escape) {
            state_ = State::escape;
            return nothing;
        }
        return character(byte);

    case State::escape:
        if (byte == escape)
            return one(escape);
        state_ = State::ground;
        if (byte == '[') {
            start_sequence(State::csi);
            return nothing;
        }
        if (byte == 'O') {
            start_sequence(State::ss3);
            return nothing;
        }
        if (is_letter(byte))
            return scan(letter_scan_codes[(byte | 0x20) - 'a']);
        if (byte >= '1' && byte <= '9')
            return scan(static_cast<unsigned char>(alt_one + (byte - '1')));
        if (byte == '0')
            return scan(alt_zero);
        // Alt with any other key has no DOS code of ours: swallowed.
        return nothing;

    case State::linux_function:
        state_ = State::ground;
        if (byte >= 'A' && byte <= 'E')
            return scan(function_key(byte - 'A' + 1).plain);
        if (byte == escape) {
            state_ = State::escape;
            return nothing;
        }
        return byte < 0x20 || byte >= 0x7f ? character(byte) : nothing;

    case State::csi:
    case State::ss3:
        break;
    }

    // Inside a CSI or SS3 sequence.
    if (byte == escape) {
        state_ = State::escape;
        return nothing;
    }
    if (byte < 0x20 || byte >= 0x7f) {
        // Not part of any sequence: drop what came so far, keep the key.
        state_ = State::ground;
        return character(byte);
    }
    ++length_;
    if (state_ == State::csi && length_ == 1 && byte == '[') {
        state_ = State::linux_function;
        return nothing;
    }
    if (byte >= '0' && byte <= '9') {
        unsigned& param = params_[param_index_];
        param = param * 10 + static_cast<unsigned>(byte - '0');
        if (param > param_limit)
            param = param_limit;
        return nothing;
    }
    if (byte == ';') {
        if (param_index_ == 1)
            malformed_ = true;
        else
            param_index_ = 1;
        return nothing;
    }
    // rxvt ends Shift-modified keys with '$', otherwise an intermediate byte.
    bool const rxvt_shift = state_ == State::csi && byte == '$';
    if (byte < 0x40 && !rxvt_shift) {
        // Private markers and intermediates: no key of ours uses them.
        malformed_ = true;
        return nothing;
    }
    bool const csi = state_ == State::csi;
    state_ = State::ground;
    return malformed_ ? nothing : finish(csi, byte);
}

KeyBytes KeyDecoder::finish(bool csi, unsigned char final_byte) const
{
    // "ESC [ 1 ; m X", and the older "ESC O m X".
    unsigned const modifiers =
        modifiers_from(param_index_ == 1 ? params_[1] : csi ? 0 : params_[0]);
    for (const FinalKey& entry : final_keys) {
        if (entry.final_byte == final_byte)
            return with_modifiers(entry.key, modifiers);
    }
    // rxvt: lower-case cursor finals are Shift after CSI, Ctrl after SS3.
    if (final_byte >= 'a' && final_byte <= 'd') {
        for (const FinalKey& entry : final_keys) {
            if (entry.final_byte == final_byte - 'a' + 'A')
                return with_modifiers(entry.key, csi ? modifier_shift : modifier_ctrl);
        }
    }
    if (!csi)
        return keypad_character(final_byte);

    unsigned number_modifiers = 0;
    switch (final_byte) {
    case '~': number_modifiers = modifiers; break;
    // rxvt marks modifiers by the final byte instead.
    case '^': number_modifiers = modifier_ctrl; break;
    case '$': number_modifiers = modifier_shift; break;
    case '@': number_modifiers = modifier_ctrl | modifier_shift; break;
    default: return nothing;
    }
    for (const NumberKey& entry : number_keys) {
        if (entry.number == params_[0])
            return with_modifiers(entry.key, number_modifiers);
    }
    return nothing;
}

KeyBytes KeyDecoder::time_out()
{
    State const state = state_;
    state_ = State::ground;
    if (state == State::escape)
        return one(escape);
    // ESC O alone is Alt+Shift+O.
    if (state == State::ss3 && length_ == 0)
        return scan(letter_scan_codes['o' - 'a']);
    return nothing;
}
