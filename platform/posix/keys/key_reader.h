// The keyboard loop's steps, the same for the program and for its tests:
// each read gives a byte, "the wait ran out" or the end, and the keys it
// completes come out in the order typed, however many came before. At a
// terminal the bytes go through the key decoder (and, at a UTF-8 terminal,
// the joiner); redirected bytes are keys as they stand.
#pragma once

#include "platform/console.h"
#include "platform/hosted/utf8_keys.h"
#include "platform/posix/keys/key_decoder.h"
#include "platform/utf8.h"

#include <cstddef>

// What a read gives besides a byte: end_of_input, or this.
constexpr int timed_out = -2;
// The wait a read is given when no sequence is under way.
constexpr int wait_for_ever = -1;

class KeyReader {
public:
    // table: the terminal's rows, which outlive us; deferred ones are added
    // when they are needed. Bytes are keys as they stand until
    // decode_terminal.
    explicit constexpr KeyReader(KeyTable& table) : table_(&table), decoder_(table, keys_) {}

    // From now on the bytes are a terminal's, and a sequence's next byte is
    // waited for sequence_wait milliseconds.
    void decode_terminal(int sequence_wait)
    {
        terminal_ = true;
        sequence_wait_ = sequence_wait;
    }

    void set_erase(int erase) { decoder_.set_erase(erase); }

    // The next key, or end_of_input. read(wait_ms) waits up to wait_ms
    // milliseconds (wait_for_ever: as long as it takes) and gives a byte,
    // timed_out or end_of_input.
    template <typename Read>
    int next_key(Read&& read)
    {
        for (;;) {
            if (int const key = keys_.next(); key >= 0)
                return key;
            if (!take(read(wait())))
                return end_of_input;
        }
    }

    // Bytes read and not handed out as keys, when input is redirected.
    std::size_t bytes_waiting() const { return keys_.bytes_waiting(); }

private:
    // Inline, as next_key is: they run for every byte typed.
    int wait() const
    {
        bool const more_to_come = decoder_.pending() || keys_.holding() || alt_character_left_ > 0;
        return terminal_ && more_to_come ? sequence_wait_ : wait_for_ever;
    }

    // False once the input has ended and nothing is left to hand out.
    bool take(int got)
    {
        if (got < 0)
            return take_no_byte(got);
        auto const byte = static_cast<unsigned char>(got);
        if (terminal_)
            take_terminal_byte(byte);
        else
            keys_.take(&byte, 1);
        return true;
    }

    void take_terminal_byte(unsigned char byte)
    {
        if (alt_character_left_ > 0 && utf8_is_continuation(byte)) {
            --alt_character_left_;
            return;
        }
        alt_character_left_ = 0;
        table_->add_rows_for(byte);
        // A byte from 0x80 up that ends a sequence with no key: Alt swallowed it.
        if (!decoder_.feed(byte) && console_is_utf8())
            alt_character_left_ = utf8_sequence_length(byte) - 1;
    }

    // The end of input, or the wait ran out.
    bool take_no_byte(int got);

    KeyTable* table_;
    KeyQueue keys_;
    KeyDecoder decoder_;
    bool terminal_ = false;
    int sequence_wait_ = sequence_wait_ms;
    // At a UTF-8 terminal, bytes still to drop of a character typed with
    // Alt: the decoder swallows such a key but sees only its first byte.
    std::size_t alt_character_left_ = 0;
};
