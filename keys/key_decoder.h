// Turns what a terminal sends for a key into the bytes a PC keyboard gives
// under DOS: a character as itself, a key with no character code as 0 and
// its scan code. Pure: bytes and "the wait ran out" in, key bytes out, into
// the program's one queue of keys.
//
// The sequences come from one table: the rows the terminal's own description
// gives, then the built-in rows; each byte narrows down the rows that may
// still match. The decoder adds what no table can list: xterm's modifier
// parameters, and Escape before a key as Alt with it. Whatever else comes
// framed as a sequence (a terminal's reply, a control string, a mouse
// report) is read to its end and dropped whole, with any Alt before it.
#pragma once

#include "keys/control_sequence.h"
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
    // At a UTF-8 terminal bytes from 0x80 up are parts of characters, never
    // C1 controls, and a mouse report's far positions take two bytes each.
    // Elsewhere C1 controls begin sequences where the terminal's entry
    // sends its keys so.
    constexpr void set_utf8(bool utf8) { utf8_ = utf8; }

    // Takes one byte and puts the keys it completes in the queue. False when
    // it completed none and none is under way: the byte was swallowed.
    bool feed(unsigned char byte);
    // Called when no byte followed within the wait while pending().
    void time_out();
    bool pending() const { return mode_ != Mode::idle; }
    // Inside a control string or a mouse report, which may hold any character.
    bool takes_any_character() const
    {
        return mode_ == Mode::mouse_report || (mode_ == Mode::syntax && syntax_.in_string());
    }

private:
    enum class Mode : unsigned char {
        idle,
        // The bytes so far start rows of the table.
        rows,
        // Past every row: a sequence or string read to its end by syntax.
        syntax,
        // The three bytes of a mouse report after "ESC [ M".
        mouse_report,
    };

    void step(unsigned char byte);
    void start(unsigned char byte);
    void rows_step(unsigned char byte);
    bool is_mouse_report_start() const;
    void begin_mouse_report();
    void escape_and(unsigned char byte);
    void past_rows(unsigned char byte);
    void syntax_step(unsigned char byte);
    void after_syntax(SequenceStep step, unsigned char byte);
    void mouse_step(unsigned char byte);
    void end_mouse_report();
    void finish_by_syntax();
    void alt_with(unsigned char byte);
    void deliver_match();
    void give_back();
    void deliver_row(const KeyRow& row, unsigned modifiers);
    void deliver_character(unsigned char byte);
    void deliver_held_escape();
    void deliver(PcKeyBytes key);
    void drop();
    bool eight_bit_controls() const;
    bool starts_eight_bit_sequence(unsigned char byte) const;

    // Laid out widest first: the program's one decoder is part of its file.
    const KeyTable* table_;
    KeyQueue* keys_;
    // The rows that may still match the sequence so far, the longest row
    // that matched a start of it when rows go on further, and a row held
    // until its bytes turn out not to start a mouse report.
    KeyPrefix rows_;
    const KeyRow* matched_row_ = nullptr;
    const KeyRow* held_row_ = nullptr;
    int erase_;
    // The sequence so far, while rows may still match it.
    int seen_ = 0;
    int matched_ = 0;
    SequenceReader syntax_;
    unsigned char bytes_[longest_key_sequence] = {};
    Mode mode_ = Mode::idle;
    // Read by syntax too: it began with Escape or a C1 control.
    bool framed_ = false;
    // An Escape before the sequence: Alt, and dropped with it when it is no key.
    bool alt_ = false;
    bool utf8_ = false;
    // A mouse report's bytes still to come, and whether the last one began
    // a character of two bytes (the UTF-8 form of far positions).
    unsigned char report_left_ = 0;
    bool report_utf8_tail_ = false;
    // Whether the byte being fed gave a key.
    bool delivered_ = false;
};
