// ECMA-48 control sequences, as terminals send them for keys: ESC [ (CSI) or
// ESC O (SS3), parameters, one final byte.
#pragma once

#include <cstddef>

constexpr unsigned char escape = 0x1b;
// CSI in one byte, as some entries write it.
constexpr unsigned char csi_8bit = 0x9b;
// What follows Escape to start a CSI or an SS3 sequence.
constexpr unsigned char csi_introducer = '[';
constexpr unsigned char ss3_introducer = 'O';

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
