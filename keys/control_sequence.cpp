#include "keys/control_sequence.h"

namespace {

constexpr bool is_intermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x2f;
}

constexpr bool is_final(unsigned char byte)
{
    return byte >= 0x40 && byte <= 0x7e;
}

constexpr bool starts_string(unsigned char byte)
{
    return byte == osc_introducer || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

} // namespace

bool parse_control_sequence(const unsigned char* bytes, std::size_t length, ControlSequence& sequence)
{
    sequence = {};
    std::size_t i = 0;
    if (length >= 1 && bytes[0] == csi_8bit) {
        sequence.introducer = csi_introducer;
        i = 1;
    } else if (length >= 2 && bytes[0] == escape && (bytes[1] == csi_introducer || bytes[1] == ss3_introducer)) {
        sequence.introducer = bytes[1];
        i = 2;
    } else {
        return false;
    }
    bool in_param = false;
    for (; i + 1 < length; ++i) {
        unsigned char const byte = bytes[i];
        if (byte >= '0' && byte <= '9') {
            if (!in_param) {
                if (sequence.param_count == 2)
                    return false;
                ++sequence.param_count;
                in_param = true;
            }
            unsigned& param = sequence.params[sequence.param_count - 1];
            param = param * 10 + static_cast<unsigned>(byte - '0');
            if (param > largest_sequence_parameter)
                return false;
        } else if (byte == ';' && in_param) {
            in_param = false;
        } else {
            return false;
        }
    }
    if (i + 1 != length)
        return false;
    sequence.final_byte = bytes[i];
    return true;
}

unsigned char seven_bit_introducer(unsigned char byte)
{
    switch (byte) {
    case csi_8bit:
        return csi_introducer;
    case ss3_8bit:
        return ss3_introducer;
    case 0x9d:
        return osc_introducer;
    case 0x90:
        return 'P';
    case 0x9f:
        return '_';
    case 0x9e:
        return '^';
    case 0x98:
        return 'X';
    default:
        return 0;
    }
}

void SequenceReader::begin(unsigned char byte, bool eight_bit)
{
    *this = SequenceReader();
    eight_bit_ = eight_bit;
    state_ = State::after_escape;
    if (byte == escape)
        return;
    // A C1 control is Escape and its byte at once.
    step(seven_bit_introducer(byte));
    lone_ = false;
}

SequenceStep SequenceReader::step(unsigned char byte)
{
    switch (state_) {
    case State::after_escape:
        first_ = byte;
        if (byte == csi_introducer || byte == ss3_introducer) {
            introducer_ = byte;
            state_ = State::parameters;
        } else if (starts_string(byte)) {
            osc_ = byte == osc_introducer;
            state_ = State::string;
            lone_ = true;
        } else if (is_intermediate(byte)) {
            state_ = State::intermediates;
            lone_ = true;
        } else if (byte >= 0x30 && byte <= 0x7e) {
            state_ = State::done;
            return SequenceStep::end;
        } else {
            state_ = State::done;
            return SequenceStep::cut;
        }
        return SequenceStep::more;
    case State::intermediates:
        lone_ = false;
        if (is_intermediate(byte))
            return SequenceStep::more;
        state_ = State::done;
        return byte >= 0x30 && byte <= 0x7e ? SequenceStep::end : SequenceStep::cut;
    case State::parameters:
        if (is_final(byte)) {
            final_ = byte;
            state_ = State::done;
            return SequenceStep::end;
        }
        // rxvt's Shift with a key's number, where '$' is an intermediate
        // to every other sender.
        if (byte == '$' && introducer_ == csi_introducer && param_count_ == 1 && !odd_) {
            final_ = byte;
            state_ = State::done;
            return SequenceStep::end;
        }
        if (byte < 0x20 || byte > 0x3f) {
            state_ = State::done;
            return SequenceStep::cut;
        }
        parameter_byte(byte);
        return SequenceStep::more;
    case State::string:
    case State::string_escape:
        return string_byte(byte);
    case State::done:
        break;
    }
    return SequenceStep::cut;
}

void SequenceReader::parameter_byte(unsigned char byte)
{
    if (is_intermediate(byte)) {
        odd_ = true;
        return;
    }
    if (byte >= '0' && byte <= '9') {
        if (param_count_ == 0)
            param_count_ = 1;
        if (param_count_ > 2)
            return;
        unsigned& param = params_[param_count_ - 1];
        param = param * 10 + static_cast<unsigned>(byte - '0');
        if (param > largest_sequence_parameter)
            param = largest_sequence_parameter;
    } else if (byte == ';') {
        // An empty parameter before it counts, as its default.
        if (param_count_ == 0)
            param_count_ = 1;
        if (param_count_ < 3)
            ++param_count_;
        if (param_count_ > 2)
            odd_ = true;
    } else {
        // A private marker (< = > ?) or a sub-parameter (:).
        odd_ = true;
    }
}

SequenceStep SequenceReader::string_byte(unsigned char byte)
{
    if (state_ == State::string_escape) {
        state_ = State::done;
        return byte == string_terminator ? SequenceStep::end : SequenceStep::escape_then_byte;
    }
    if (byte == escape) {
        state_ = State::string_escape;
        return SequenceStep::more;
    }
    lone_ = false;
    if ((byte == bell && osc_) || (byte == string_terminator_8bit && eight_bit_)) {
        state_ = State::done;
        return SequenceStep::end;
    }
    return SequenceStep::more;
}
