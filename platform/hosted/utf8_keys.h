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

// Key bytes on their way to the program, in the order they came. At a UTF-8
// console the bytes of one typed character are joined into its code first.
class KeyQueue {
public:
    // One key as the keyboard gave it: a character byte, joined at a UTF-8
    // console and taken as its character's code in a single-byte set, or 0
    // and a scan code, which never is.
    void take(const unsigned char* bytes, int count);
    // Bytes that are key codes already.
    void put(const unsigned char* bytes, int count);
    // Nothing more follows for now: lets go of what the joiner holds.
    void release_held();
    bool holding() const { return joiner_.pending(); }
    // The next byte to hand out, or -1 when there is none.
    int next();

private:
    Utf8Keys joiner_;
    // Held bytes let go, then a whole key: never more between two reads.
    unsigned char ready_[2 * utf8_longest] = {};
    int count_ = 0;
    int next_ = 0;
};
