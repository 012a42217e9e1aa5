// The key sequences of a compiled terminfo entry, read from its bytes as
// term(5) lays them out, into rows of the key table. Read by hand rather than
// through libtinfo: the programs need nothing but libc.
#pragma once

#include "keys/key_table.h"

#include <cstddef>

struct KeyString {
    const unsigned char* bytes;  // nullptr when the entry lacks it
    std::size_t length;
};

// A NUL cannot be stored in a compiled string: \200 stands for it.
constexpr unsigned char terminfo_stored_nul = 0x80;

constexpr int highest_function_key = 63;
// Cursor, editing and the other keys named in terminfo_key_names.
constexpr int named_key_count = 23;
// kUP3 ... kDC7: ten keys, with xterm's modifiers 3 to 7.
constexpr int modified_key_count = 10;
constexpr int lowest_modifier_suffix = 3;
constexpr int modifier_suffix_count = 5;

// The key capabilities of one entry, pointing into the entry's bytes.
struct TerminfoKeys {
    KeyString function[highest_function_key + 1];  // kf1 ... kf63; kf0 unused
    KeyString named[named_key_count];
    KeyString modified[modified_key_count][modifier_suffix_count];
};

// The capability name of named[index]; nullptr past the end.
const char* terminfo_key_name(int index);
// The key name of modified[index] without its suffix (kUP for kUP3).
const char* terminfo_modified_key_name(int index);

// Reads the key capabilities of a compiled entry, in the legacy or the
// 32-bit-number format, with its extended names. False when it is no entry.
bool read_terminfo_keys(const unsigned char* entry, std::size_t size, TerminfoKeys& keys);

// Rows for the keys an entry has that a PC keyboard has too. The function
// keys above F12 count only in the two numberings known for PC keyboards.
void add_terminfo_rows(const TerminfoKeys& keys, KeyTable& table);

// Checks that entry is a compiled entry, and defers its rows to the table
// until a byte comes that may start one of them. The entry outlives the
// table. False when it is no entry.
bool defer_terminfo_rows(const unsigned char* entry, std::size_t size, KeyTable& table);
