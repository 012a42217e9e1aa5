// Turns what a terminal sends for a key into the bytes a PC keyboard gives
// under DOS: a character as itself, a key with no character code as 0 and
// its scan code. Pure: bytes and "the wait ran out" in, key bytes out, into
// the program's one queue of keys.
//
// The sequences come from one table: the rows the terminal's own description
// gives, then the built-in rows; each byte narrows down the rows that may
// still match. The decoder adds what no table can list: xterm's modifier
// parameters, and Escape before a key as Alt with it.
#pragma once

#include "keys/key_queue.h"
#include "keys/key_table.h"
#include "keys/pc_keyboard.h"

constexpr int sequence_wait_ms = 50;
// ESCDELAY beyond this is taken as this: a minute is already no answer.
constexpr int longest_sequence_wait_ms = 60000;

// The wait for the rest of a sequence: ESCDELAY's milliseconds when it holds
// a number, as curses programs take it, or else sequence_wait_ms.
int sequence_wait_from(const char* escdelay);

class KeyDecoder {
public:
    // table: the rows to decode by; keys: where decoded keys go. Both
    // outlive us. erase: the terminal's erase character, delivered as DOS
    // Backspace (8); -1 when there is none.
    constexpr KeyDecoder(const KeyTable& table, KeyQueue& keys, int erase = -1)
        : table_(&table), keys_(&keys), erase_(erase)
    {
    }

    void set_erase(int erase) { erase_ = erase; }

    // Takes one byte and puts the keys it completes in the queue. False when
    // it completed none and none is under way: the byte was swallowed.
    bool feed(unsigned char byte);
    // Called when no byte followed within the wait while pending().
    void time_out();
    bool pending() const { return seen_ > 0; }

private:
    enum class Syntax : unsigned char { more, final, cut };

    void step(unsigned char byte);
    void start(unsigned char byte);
    void sequence_step(unsigned char byte);
    void escape_without_row(unsigned char byte);
    void deliver_match();
    void give_back();
    Syntax take_syntax(unsigned char byte);
    void syntax_step(unsigned char byte);
    void finish_by_syntax(unsigned char final_byte);
    void deliver_row(const KeyRow& row, unsigned modifiers);
    void deliver_character(unsigned char byte);
    void deliver(PcKeyBytes key);
    void drop();
    void end_sequence();

    // Laid out widest first: the program's one decoder is part of its file.
    const KeyTable* table_;
    KeyQueue* keys_;
    // The rows that may still match the sequence so far, and the longest
    // row that matched a start of it, when rows go on further.
    KeyPrefix rows_;
    const KeyRow* matched_row_ = nullptr;
    int erase_;
    // The sequence so far, while rows may still match it.
    int seen_ = 0;
    int matched_ = 0;
    int param_index_ = 0;
    unsigned params_[2] = {0, 0};
    unsigned char bytes_[longest_key_sequence] = {};
    // An Escape before the sequence: Alt, unless what follows is no key.
    bool alt_ = false;
    // Past every row: a CSI or SS3 sequence read by its syntax alone.
    bool by_syntax_ = false;
    bool malformed_ = false;
    // Whether the byte being fed gave a key.
    bool delivered_ = false;
};
