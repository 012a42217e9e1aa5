#include "platform/posix/keys/key_reader.h"

#include "platform/utf8.h"

int KeyReader::wait() const
{
    bool const more_to_come = decoder_.pending() || keys_.holding() || alt_character_left_ > 0;
    return terminal_ && more_to_come ? sequence_wait_ : wait_for_ever;
}

bool KeyReader::take(int got)
{
    if (got == end_of_input) {
        if (!keys_.holding())
            return false;
        keys_.release_held();
    } else if (got == timed_out) {
        alt_character_left_ = 0;
        keys_.release_held();
        decoder_.time_out();
    } else if (!terminal_) {
        auto const byte = static_cast<unsigned char>(got);
        keys_.take(&byte, 1);
    } else {
        take_terminal_byte(static_cast<unsigned char>(got));
    }
    return true;
}

void KeyReader::take_terminal_byte(unsigned char byte)
{
    if (alt_character_left_ > 0 && utf8_is_continuation(byte)) {
        --alt_character_left_;
        return;
    }
    alt_character_left_ = 0;
    // A byte from 0x80 up that ends a sequence with no key: Alt swallowed it.
    if (!decoder_.feed(byte) && console_is_utf8())
        alt_character_left_ = utf8_sequence_length(byte) - 1;
}
