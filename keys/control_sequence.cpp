#include "keys/control_sequence.h"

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
