/*
 * Turns a wait that ran out, or the input's end, into the keys still held back.
 */
#include "keys/key_reader.h"

bool KeyReader::take_no_byte(Read got)
{
    if (got.ended()) {
        if (!keys_.holding())
            return false;
        keys_.release_held();
    } else {
        alt_character_left_ = 0;
        // Held bytes were typed before the decoder's unfinished sequence, so they go first.
        keys_.release_held();
        decoder_.time_out();
    }
    return true;
}
