// The keyboard loop's steps, the same for the program and for its tests:
// each read gives a byte, "the wait ran out" or the end, and the keys it
// completes come out in the order typed, however many came before. At a
// terminal the bytes go through the key decoder (and, at a UTF-8 terminal,
// the joiner); redirected bytes are keys as they stand.
#pragma once

#include "keys/character_keys.h"
#include "keys/key_decoder.h"
#include "keys/key_queue.h"
#include "keys/key_table.h"
#include "keys/read.h"
#include "keys/utf8.h"

#include <cstddef>

class KeyReader {
public:
    // table: the terminal's rows, which outlive us; deferred ones are added
    // when they are needed. characters: the console's character set. Bytes
    // are keys as they stand until decode_terminal.
    constexpr KeyReader(KeyTable& table, CharacterKeys characters)
        : table_(&table), keys_(characters), decoder_(table, keys_)
    {
        decoder_.set_utf8(characters.joins_utf8());
    }
    // The decoder delivers into this reader's own queue.
    KeyReader(const KeyReader&) = delete;
    KeyReader& operator=(const KeyReader&) = delete;

    // The console's character set, where it is learned after we are made.
    void set_characters(CharacterKeys characters)
    {
        keys_.set_characters(characters);
        decoder_.set_utf8(characters.joins_utf8());
    }

    // From now on the bytes are a terminal's, and a sequence's next byte is
    // waited for sequence_wait milliseconds.
    void decode_terminal(int sequence_wait)
    {
        terminal_ = true;
        sequence_wait_ = Wait::milliseconds(sequence_wait);
    }

    void set_erase(int erase) { decoder_.set_erase(erase); }

    // The next key, or the end of the input. read(wait) waits as long as
    // wait says and gives a byte, the wait running out, or the end.
    template <typename ReadByte>
    Read next_key(ReadByte&& read)
    {
        for (;;) {
            if (!keys_.empty())
                return Read::key(keys_.next());
            if (!take(read(wait())))
                return Read::input_ended();
        }
    }

    // Bytes read and not handed out as keys, when input is redirected.
    std::size_t bytes_waiting() const { return keys_.bytes_waiting(); }

private:
    // Inline, as next_key is: they run for every byte typed.
    Wait wait() const
    {
        bool const more_to_come = decoder_.pending() || keys_.holding() || alt_character_left_ > 0;
        return terminal_ && more_to_come ? sequence_wait_ : Wait::for_ever();
    }

    // False once the input has ended and nothing is left to hand out.
    bool take(Read got)
    {
        if (!got.is_key())
            return take_no_byte(got);
        auto const byte = static_cast<unsigned char>(got.code());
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
        if (!decoder_.feed(byte) && keys_.characters().joins_utf8())
            alt_character_left_ = static_cast<unsigned char>(utf8_sequence_length(byte) - 1);
    }

    // The end of input, or the wait ran out.
    bool take_no_byte(Read got);

    KeyTable* table_;
    KeyQueue keys_;
    KeyDecoder decoder_;
    Wait sequence_wait_ = Wait::milliseconds(sequence_wait_ms);
    bool terminal_ = false;
    // At a UTF-8 terminal, bytes still to drop of a character typed with
    // Alt: the decoder swallows such a key but sees only its first byte.
    unsigned char alt_character_left_ = 0;
};
