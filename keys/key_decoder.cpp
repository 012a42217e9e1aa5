#include "keys/key_decoder.h"

#include "keys/control_sequence.h"

namespace {

constexpr unsigned modifiers_from(unsigned param)
{
    return param > 1 ? param - 1 : 0;
}

constexpr bool is_control(unsigned char byte)
{
    return byte < 0x20 || byte >= 0x7f;
}

} // namespace

int sequence_wait_from(const char* escdelay)
{
    if (escdelay == nullptr || *escdelay == '\0')
        return sequence_wait_ms;
    int ms = 0;
    for (const char* digit = escdelay; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9')
            return sequence_wait_ms;
        if (ms < longest_sequence_wait_ms)
            ms = ms * 10 + (*digit - '0');
    }
    return ms < longest_sequence_wait_ms ? ms : longest_sequence_wait_ms;
}

void KeyDecoder::deliver(PcKeyBytes key)
{
    if (key.count == 0)
        return;
    keys_->take(key.bytes, key.count);
    delivered_ = true;
}

void KeyDecoder::deliver_character(unsigned char byte)
{
    deliver(pc_character_key(erase_ >= 0 && byte == erase_ ? pc_backspace : byte));
}

void KeyDecoder::deliver_row(const KeyRow& row, unsigned modifiers)
{
    unsigned const all = row.modifiers | modifiers | (alt_ ? modifier_alt : 0);
    end_sequence();
    deliver(pc_key(row.key, all));
}

void KeyDecoder::end_sequence()
{
    seen_ = matched_ = 0;
    matched_row_ = nullptr;
    alt_ = false;
    by_syntax_ = false;
    params_[0] = params_[1] = 0;
    param_index_ = 0;
    malformed_ = false;
}

// No key after all; an Escape held as Alt was a key of its own.
void KeyDecoder::drop()
{
    if (alt_)
        deliver(pc_character_key(escape));
    end_sequence();
}

bool KeyDecoder::feed(unsigned char byte)
{
    delivered_ = false;
    step(byte);
    return delivered_ || pending();
}

void KeyDecoder::step(unsigned char byte)
{
    if (seen_ == 0)
        start(byte);
    else if (by_syntax_)
        syntax_step(byte);
    else
        sequence_step(byte);
}

void KeyDecoder::start(unsigned char byte)
{
    if (!table_->starts_row(byte)) {
        deliver_character(byte);
        return;
    }
    KeyPrefix const rows = table_->first(byte);
    const KeyRow* const row = rows.row();
    if (!rows.goes_on()) {
        if (row)
            deliver_row(*row, 0);
        else
            deliver_character(byte);
        return;
    }
    bytes_[0] = byte;
    seen_ = 1;
    rows_ = rows;
    if (row) {
        matched_ = 1;
        matched_row_ = row;
    }
}

void KeyDecoder::sequence_step(unsigned char byte)
{
    bytes_[seen_++] = byte;
    rows_ = rows_.then(byte);
    bool const longer = seen_ < longest_key_sequence && rows_.goes_on();
    const KeyRow* const row = rows_.row();
    if (longer) {
        if (row) {
            matched_ = seen_;
            matched_row_ = row;
        }
        return;
    }
    if (row)
        deliver_row(*row, 0);
    else if (matched_ > 0)
        deliver_match();
    else if (bytes_[0] == escape)
        escape_without_row(byte);
    else
        give_back();
}

// The longest row that matched, then what followed it, as new keys.
void KeyDecoder::deliver_match()
{
    unsigned char rest[longest_key_sequence];
    int const count = seen_ - matched_;
    for (int i = 0; i < count; ++i)
        rest[i] = bytes_[matched_ + i];
    deliver_row(*matched_row_, 0);
    for (int i = 0; i < count; ++i)
        step(rest[i]);
}

// Bytes that started a row but are none, and not an Escape sequence: typed
// as they are. Alt with the first is swallowed, as with any character.
void KeyDecoder::give_back()
{
    unsigned char rest[longest_key_sequence];
    int const count = seen_ - 1;
    for (int i = 0; i < count; ++i)
        rest[i] = bytes_[1 + i];
    unsigned char const first = bytes_[0];
    bool const alt = alt_;
    end_sequence();
    if (!alt)
        deliver_character(first);
    for (int i = 0; i < count; ++i)
        step(rest[i]);
}

void KeyDecoder::escape_without_row(unsigned char byte)
{
    if (seen_ == 2) {
        if (table_->starts_row(byte)) {
            // Escape before a key's own sequence: Alt with that key.
            if (alt_)
                deliver(pc_character_key(escape));
            end_sequence();
            alt_ = true;
            start(byte);
            if (seen_ == 0)
                alt_ = false;
            return;
        }
        PcKeyBytes const key = pc_alt_with(byte);
        drop();
        deliver(key);
        return;
    }
    if (is_control(byte)) {
        // Not part of any sequence: drop what came so far, keep the key.
        drop();
        step(byte);
        return;
    }
    if (bytes_[1] != csi_introducer && bytes_[1] != ss3_introducer) {
        drop();
        return;
    }
    // A CSI or SS3 sequence that no row holds: its parameters may be
    // modifiers of a key that one does.
    by_syntax_ = true;
    for (int i = 2; i + 1 < seen_; ++i) {
        if (take_syntax(bytes_[i]) != Syntax::more) {
            // Rows kept it open past its end: dropped whole.
            drop();
            return;
        }
    }
    syntax_step(byte);
}

KeyDecoder::Syntax KeyDecoder::take_syntax(unsigned char byte)
{
    if (is_control(byte))
        return Syntax::cut;
    if (byte >= '0' && byte <= '9') {
        unsigned& param = params_[param_index_];
        param = param * 10 + static_cast<unsigned>(byte - '0');
        if (param > largest_sequence_parameter)
            param = largest_sequence_parameter;
        return Syntax::more;
    }
    if (byte == ';') {
        if (param_index_ == 1)
            malformed_ = true;
        else
            param_index_ = 1;
        return Syntax::more;
    }
    // rxvt ends Shift-modified keys with '$', otherwise an intermediate byte.
    if (byte == '$' && bytes_[1] == csi_introducer)
        return Syntax::final;
    if (byte < 0x40) {
        // Private markers and intermediates: no key of ours uses them.
        malformed_ = true;
        return Syntax::more;
    }
    return Syntax::final;
}

void KeyDecoder::syntax_step(unsigned char byte)
{
    switch (take_syntax(byte)) {
    case Syntax::more:
        return;
    case Syntax::cut:
        // Not part of any sequence: drop what came so far, keep the key.
        drop();
        step(byte);
        return;
    case Syntax::final:
        finish_by_syntax(byte);
        return;
    }
}

// "ESC [ 1 ; m X", "ESC [ n ; m ~", the older "ESC O m X", and rxvt's
// "ESC [ n ^" (Ctrl), "$" (Shift) and "@" (both): the row of the key alone,
// with the modifiers.
void KeyDecoder::finish_by_syntax(unsigned char final_byte)
{
    bool const csi = bytes_[1] == csi_introducer;
    if (malformed_) {
        drop();
        return;
    }
    unsigned modifiers = modifiers_from(param_index_ == 1 ? params_[1] : csi ? 0 : params_[0]);
    unsigned char plain[longest_key_sequence] = {escape, csi_introducer};
    std::size_t length = 2;
    const KeyRow* row = nullptr;
    bool const numbered = final_byte == '~' || final_byte == '^' || final_byte == '$' || final_byte == '@';
    if (csi && numbered) {
        if (final_byte == '^')
            modifiers = modifier_ctrl;
        else if (final_byte == '$')
            modifiers = modifier_shift;
        else if (final_byte == '@')
            modifiers = modifier_ctrl | modifier_shift;
        char digits[4];
        int count = 0;
        for (unsigned number = params_[0]; number > 0 || count == 0; number /= 10)
            digits[count++] = static_cast<char>('0' + number % 10);
        while (count > 0)
            plain[length++] = static_cast<unsigned char>(digits[--count]);
        plain[length++] = '~';
        row = table_->find(plain, length);
    } else if (!csi || params_[0] <= 1) {
        plain[1] = ss3_introducer;
        plain[2] = final_byte;
        row = table_->find(plain, 3);
        plain[1] = csi_introducer;
        if (!row)
            row = table_->find(plain, 3);
    }
    if (row)
        deliver_row(*row, modifiers);
    else
        drop();
}

void KeyDecoder::time_out()
{
    while (seen_ > 0) {
        if (by_syntax_) {
            drop();
        } else if (matched_ > 0) {
            deliver_match();
        } else if (bytes_[0] != escape) {
            give_back();
        } else if (seen_ == 1) {
            drop();
            deliver(pc_character_key(escape));
        } else if (seen_ == 2) {
            // ESC O alone is Alt+Shift+O.
            PcKeyBytes const key = pc_alt_with(bytes_[1]);
            drop();
            deliver(key);
        } else {
            drop();
        }
    }
}
