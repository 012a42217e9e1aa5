#include "keys/key_decoder.h"

namespace {

// xterm's modifier parameter: 1 and the modifiers' bits. 1 itself, or
// anything past every bit, is no key's: a cursor report at row 1 says 1.
constexpr bool is_modifier_parameter(unsigned param)
{
    return param >= 2 && param <= 16;
}

constexpr bool is_control(unsigned char byte)
{
    return byte < 0x20 || byte >= 0x7f;
}

// Cursor keys whose modifiers an older form gives without "1;".
constexpr bool is_cursor_final(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'D') || byte == 'H' || byte == 'F';
}

constexpr int mouse_report_bytes = 3;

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

void KeyDecoder::deliver_held_escape()
{
    if (alt_)
        deliver(pc_character_key(escape));
}

void KeyDecoder::deliver_row(const KeyRow& row, unsigned modifiers)
{
    unsigned const all = row.modifiers | modifiers | (alt_ ? modifier_alt : 0);
    drop();
    deliver(pc_key(row.key, all));
}

// Escape and one byte: Alt with it. An Escape held before is a key alone.
void KeyDecoder::alt_with(unsigned char byte)
{
    deliver_held_escape();
    drop();
    deliver(pc_alt_with(byte));
}

// The sequence is over, and whatever it was, none of its bytes is a key.
void KeyDecoder::drop()
{
    mode_ = Mode::idle;
    seen_ = matched_ = 0;
    matched_row_ = held_row_ = nullptr;
    framed_ = alt_ = false;
}

bool KeyDecoder::eight_bit_controls() const
{
    return !utf8_ && table_->uses_eight_bit_controls();
}

bool KeyDecoder::starts_eight_bit_sequence(unsigned char byte) const
{
    return seven_bit_introducer(byte) != 0 && eight_bit_controls();
}

bool KeyDecoder::feed(unsigned char byte)
{
    delivered_ = false;
    if (mode_ == Mode::idle)
        start(byte);
    else
        step(byte);
    return delivered_ || pending();
}

void KeyDecoder::step(unsigned char byte)
{
    switch (mode_) {
    case Mode::idle:
        start(byte);
        return;
    case Mode::rows:
        rows_step(byte);
        return;
    case Mode::syntax:
        syntax_step(byte);
        return;
    case Mode::mouse_report:
        mouse_step(byte);
        return;
    }
}

void KeyDecoder::start(unsigned char byte)
{
    // Most bytes typed are characters: those are told first.
    bool const starts_row = table_->starts_row(byte);
    if (!starts_row && byte != escape && (byte < 0x80 || !starts_eight_bit_sequence(byte))) {
        deliver_character(byte);
        return;
    }
    bool const framed = byte == escape || starts_eight_bit_sequence(byte);
    KeyPrefix const rows = table_->first(byte);
    const KeyRow* const row = rows.row();
    if (!rows.goes_on() && (row || !framed)) {
        if (row)
            deliver_row(*row, 0);
        else
            deliver_character(byte);
        return;
    }
    bytes_[0] = byte;
    seen_ = 1;
    rows_ = rows;
    framed_ = framed;
    if (row) {
        matched_ = 1;
        matched_row_ = row;
    }
    mode_ = Mode::rows;
    if (!rows.goes_on()) {
        // A C1 control no row starts with.
        syntax_.begin(byte, eight_bit_controls());
        mode_ = Mode::syntax;
    }
}

void KeyDecoder::rows_step(unsigned char byte)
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
    if (row) {
        if (is_mouse_report_start()) {
            held_row_ = row;
            begin_mouse_report();
            return;
        }
        deliver_row(*row, 0);
    } else if (matched_ > 0) {
        deliver_match();
    } else if (!framed_) {
        give_back();
    } else if (seen_ == 2 && bytes_[0] == escape) {
        escape_and(byte);
    } else {
        past_rows(byte);
    }
}

// "ESC [ M" as a row: st's Ctrl-Delete, or the start of a mouse report.
bool KeyDecoder::is_mouse_report_start() const
{
    int const at = bytes_[0] == escape ? 1 : 0;
    return seen_ == at + 2 && (at == 0 ? bytes_[0] == csi_8bit : bytes_[1] == csi_introducer) && bytes_[at + 1] == 'M';
}

void KeyDecoder::begin_mouse_report()
{
    mode_ = Mode::mouse_report;
    report_left_ = mouse_report_bytes;
    report_utf8_tail_ = false;
}

// Escape and a byte no row goes on from.
void KeyDecoder::escape_and(unsigned char byte)
{
    if (table_->starts_row(byte) || starts_eight_bit_sequence(byte)) {
        // Escape before a key's own sequence: Alt with that key.
        deliver_held_escape();
        drop();
        alt_ = true;
        start(byte);
        if (mode_ == Mode::idle)
            alt_ = false;
        return;
    }
    syntax_.begin(escape, eight_bit_controls());
    if (syntax_.step(byte) == SequenceStep::more) {
        // An intermediate or a control string's introducer: more may follow.
        mode_ = Mode::syntax;
        return;
    }
    alt_with(byte);
}

// The bytes no row goes on from, read again by their syntax alone: most
// sequences are a key's, and those the rows have found.
void KeyDecoder::past_rows(unsigned char byte)
{
    syntax_.begin(bytes_[0], eight_bit_controls());
    mode_ = Mode::syntax;
    for (int i = 1; i < seen_; ++i) {
        SequenceStep const step = syntax_.step(bytes_[i]);
        if (step == SequenceStep::more)
            continue;
        if (i + 1 == seen_) {
            after_syntax(step, byte);
        } else if (is_control(byte)) {
            // Not part of any sequence: drop what came so far, keep the key.
            drop();
            this->step(byte);
        } else {
            // Rows kept it open past its end: dropped whole.
            drop();
        }
        return;
    }
}

void KeyDecoder::syntax_step(unsigned char byte)
{
    after_syntax(syntax_.step(byte), byte);
}

void KeyDecoder::after_syntax(SequenceStep step, unsigned char byte)
{
    switch (step) {
    case SequenceStep::more:
        return;
    case SequenceStep::end:
        finish_by_syntax();
        return;
    case SequenceStep::cut:
        // Not part of any sequence: drop what came so far, keep the key.
        drop();
        this->step(byte);
        return;
    case SequenceStep::escape_then_byte:
        if (unsigned char const lone = syntax_.lone_byte())
            alt_with(lone);
        drop();
        start(escape);
        this->step(byte);
        return;
    }
}

// "ESC [ 1 ; m X", "ESC [ m X" for cursor keys, "ESC [ n ; m ~", the older
// "ESC O m X", and rxvt's "ESC [ n ^" (Ctrl), "$" (Shift) and "@" (both):
// the row of the key alone, with the modifiers. Anything else is dropped.
void KeyDecoder::finish_by_syntax()
{
    if (syntax_.is_mouse_report_start()) {
        begin_mouse_report();
        return;
    }
    if (!syntax_.is_key_form()) {
        drop();
        return;
    }
    bool const csi = syntax_.introducer() == csi_introducer;
    int const count = syntax_.param_count();
    unsigned const number = syntax_.param(0);
    unsigned char const final_byte = syntax_.final_byte();
    unsigned modifier_param = 0;
    unsigned char plain[longest_key_sequence] = {escape, csi_introducer};
    std::size_t length = 2;
    const KeyRow* row = nullptr;
    bool const rxvt = final_byte == '^' || final_byte == '$' || final_byte == '@';
    if (csi && (final_byte == '~' || rxvt)) {
        if (count == 2 && !rxvt)
            modifier_param = syntax_.param(1);
        else if (count == 1 && final_byte == '^')
            modifier_param = 1 + modifier_ctrl;
        else if (count == 1 && final_byte == '$')
            modifier_param = 1 + modifier_shift;
        else if (count == 1 && final_byte == '@')
            modifier_param = 1 + (modifier_ctrl | modifier_shift);
        else if (count != 1)
            modifier_param = ~0U;
        char digits[4];
        int digit_count = 0;
        for (unsigned n = number; n > 0 || digit_count == 0; n /= 10)
            digits[digit_count++] = static_cast<char>('0' + n % 10);
        while (digit_count > 0)
            plain[length++] = static_cast<unsigned char>(digits[--digit_count]);
        plain[length++] = '~';
    } else if (count == 2 && number <= 1) {
        modifier_param = syntax_.param(1);
    } else if (count == 1 && (!csi || is_cursor_final(final_byte))) {
        modifier_param = number;
    } else {
        modifier_param = ~0U;
    }
    if (modifier_param != 0 && !is_modifier_parameter(modifier_param)) {
        drop();
        return;
    }
    unsigned const modifiers = modifier_param != 0 ? modifier_param - 1 : 0;
    if (plain[length - 1] == '~') {
        row = table_->find(plain, length);
    } else {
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

// X10 and UTF-8 mouse reports: three bytes from 0x20 up after "ESC [ M",
// each of them at a UTF-8 terminal maybe two.
void KeyDecoder::mouse_step(unsigned char byte)
{
    if (byte < 0x20) {
        // No report after all: "ESC [ M" ended where this began.
        end_mouse_report();
        step(byte);
        return;
    }
    if (report_utf8_tail_ && utf8_is_continuation(byte)) {
        report_utf8_tail_ = false;
        if (report_left_ == 0)
            drop();
        return;
    }
    if (report_left_ == 0) {
        drop();
        step(byte);
        return;
    }
    report_utf8_tail_ = utf8_ && byte >= 0xc2 && byte <= 0xdf;
    --report_left_;
    if (report_left_ == 0 && !report_utf8_tail_)
        drop();
}

// Where nothing came after "ESC [ M", it was a key's row (st's Ctrl-Delete).
void KeyDecoder::end_mouse_report()
{
    if (report_left_ == mouse_report_bytes && held_row_)
        deliver_row(*held_row_, 0);
    else
        drop();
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
    drop();
    if (!alt)
        deliver_character(first);
    for (int i = 0; i < count; ++i)
        step(rest[i]);
}

void KeyDecoder::time_out()
{
    while (pending()) {
        if (mode_ == Mode::mouse_report) {
            end_mouse_report();
        } else if (mode_ == Mode::syntax) {
            bool const at_escape = syntax_.in_string_escape();
            if (unsigned char const lone = syntax_.lone_byte())
                alt_with(lone);
            else
                drop();
            // A string cut short by a pause: the Escape that came last is a key.
            if (at_escape)
                start(escape);
        } else if (matched_ > 0) {
            deliver_match();
        } else if (!framed_) {
            give_back();
        } else if (seen_ == 1 && bytes_[0] == escape) {
            deliver_held_escape();
            drop();
            deliver(pc_character_key(escape));
        } else if (seen_ == 2 && bytes_[0] == escape) {
            // ESC O alone is Alt+Shift+O.
            alt_with(bytes_[1]);
        } else {
            drop();
        }
    }
}
