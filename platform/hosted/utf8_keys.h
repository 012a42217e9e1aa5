// Joins the UTF-8 bytes of one typed character into the byte a DOS keyboard
// gives for it: a character from code page 437's upper half becomes its code
// (é is 130); any other character comes out as its bytes, one by one, and so
// does anything that is not valid UTF-8. Pure: bytes in, key bytes out.
#pragma once

#include "platform/utf8.h"

struct KeyRun {
    unsigned char bytes[utf8_longest];
    int count;
};

class Utf8Keys {
public:
    // Takes one character byte; returns what is ready to deliver, maybe nothing.
    KeyRun feed(unsigned char byte);
    // Nothing more follows for now: gives back what is held, as it came.
    KeyRun flush();
    bool pending() const { return held_ > 0; }

private:
    unsigned char bytes_[utf8_longest] = {};
    std::size_t held_ = 0;
    std::size_t needed_ = 0;
};
