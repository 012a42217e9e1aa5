// What a terminal sends besides characters, framed as ECMA-48 frames it:
// escape sequences, control sequences (CSI), SS3 sequences and control
// strings. Keys come as such sequences, and so do the terminal's replies
// and reports, which must be read whole to be dropped whole.
#pragma once

#include <cstddef>

constexpr unsigned char escape = 0x1b;
constexpr unsigned char bell = 0x07;
// CSI in one byte, as some entries write it.
constexpr unsigned char csi_8bit = 0x9b;
constexpr unsigned char ss3_8bit = 0x8f;
// What follows Escape to start a CSI or an SS3 sequence.
constexpr unsigned char csi_introducer = '[';
constexpr unsigned char ss3_introducer = 'O';
// What follows Escape to start a control string: OSC, DCS, APC, PM, SOS.
constexpr unsigned char osc_introducer = ']';
// What follows Escape to end a control string (ST), and ST in one byte.
constexpr unsigned char string_terminator = '\\';
constexpr unsigned char string_terminator_8bit = 0x9c;

// Parameters stay below this, however many digits come.
constexpr unsigned largest_sequence_parameter = 9999;

// A whole sequence with up to two number parameters.
struct ControlSequence {
    unsigned char introducer;  // csi_introducer or ss3_introducer
    unsigned params[2];
    int param_count;
    unsigned char final_byte;
};

// Reads bytes as one such sequence; false when they are none, or have more
// parameters, or a larger one.
bool parse_control_sequence(const unsigned char* bytes, std::size_t length, ControlSequence& sequence);

// The C1 controls that begin a sequence or a string, where a terminal sends
// them as one byte; what follows Escape for each in 7 bits, or 0 for none.
unsigned char seven_bit_introducer(unsigned char byte);

// What a byte does to the sequence under way.
enum class SequenceStep : unsigned char {
    more,     // it is part of it, and more is to come
    end,      // it is its last byte
    cut,      // it is no part of it: the sequence is over, and the byte new
    // An Escape in a control string that is no ST: the string is over,
    // and that Escape and this byte start something new.
    escape_then_byte,
};

// Reads one sequence a byte at a time, however long: it keeps only what a
// key could be made of, so memory stays bounded.
class SequenceReader {
public:
    // byte: Escape, or a C1 control that seven_bit_introducer knows.
    // eight_bit: the terminal sends C1 controls as one byte, ST too.
    void begin(unsigned char byte, bool eight_bit);
    SequenceStep step(unsigned char byte);

    // Once the sequence has ended: a CSI or SS3 sequence with no private
    // marker, no intermediate and at most two plain number parameters, as
    // keys are sent. rxvt's "ESC [ n $" counts, with '$' its final byte.
    bool is_key_form() const { return state_ == State::done && !odd_ && introducer_ != 0; }
    unsigned char introducer() const { return introducer_; }
    int param_count() const { return param_count_; }
    unsigned param(int index) const { return params_[index]; }
    unsigned char final_byte() const { return final_; }
    // "ESC [ M" alone: where a mouse report's three bytes follow, it is one.
    bool is_mouse_report_start() const
    {
        return is_key_form() && introducer_ == csi_introducer && final_ == 'M' && param_count_ == 0;
    }
    // Escape and one byte that could begin more (an intermediate, a string's
    // introducer), and nothing since: Alt with that byte, when no more came.
    unsigned char lone_byte() const { return lone_ ? first_ : 0; }
    bool in_string() const { return state_ == State::string || state_ == State::string_escape; }
    bool in_string_escape() const { return state_ == State::string_escape; }

private:
    enum class State : unsigned char {
        after_escape,   // after Escape
        intermediates,  // an escape sequence's bytes from 0x20 to 0x2F
        parameters,     // a CSI or SS3 sequence before its final byte
        string,         // a control string's payload
        string_escape,  // Escape in a control string: ST, or the start of more
        done,
    };

    void parameter_byte(unsigned char byte);
    SequenceStep string_byte(unsigned char byte);

    State state_ = State::done;
    // The byte after Escape; CSI and SS3 keep theirs in introducer_.
    unsigned char first_ = 0;
    unsigned char introducer_ = 0;
    unsigned char final_ = 0;
    bool lone_ = false;
    // Anything no key is sent with: a marker, an intermediate, a
    // sub-parameter, a third parameter.
    bool odd_ = false;
    // OSC alone also ends at BEL.
    bool osc_ = false;
    bool eight_bit_ = false;
    int param_count_ = 0;
    unsigned params_[2] = {0, 0};
};
