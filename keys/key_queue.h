// Keys on their way to the program, in the order they came: the one queue
// between what the keyboard gives and what the program takes. At a UTF-8
// console the bytes of one typed character are joined into one key first.
#pragma once

#include "keys/character_keys.h"
#include "keys/utf8.h"

#include <cstddef>

struct KeyRun {
    int keys[utf8_longest];
    int count;
};

// Joins the UTF-8 bytes of one typed character into one key: a character
// from code page 437's upper half becomes its code (é is 130), any other
// character a character key; anything that is not valid UTF-8 comes out as
// its bytes, one by one.
class Utf8Joiner {
public:
    // Takes one character byte; returns what is ready to deliver, maybe nothing.
    KeyRun feed(unsigned char byte, const CharacterKeys& characters);
    // Nothing more follows for now: gives back what is held, as it came.
    KeyRun flush();
    bool pending() const { return held_ > 0; }
    std::size_t held() const { return held_; }

private:
    unsigned char bytes_[utf8_longest] = {};
    std::size_t held_ = 0;
    std::size_t needed_ = 0;
};

class KeyQueue {
public:
    explicit constexpr KeyQueue(CharacterKeys characters) : characters_(characters) {}

    // The console's character set, learned at start.
    void set_characters(CharacterKeys characters) { characters_ = characters; }
    const CharacterKeys& characters() const { return characters_; }

    // One key as the keyboard gave it: a character byte, joined at a UTF-8
    // console and taken as its character's code in a single-byte set, or 0
    // and a scan code, which never is.
    void take(const unsigned char* bytes, int count);
    // Keys that are whole already: a byte, or first_character_key and up.
    void put(const int* keys, int count);
    void put(int key) { put(&key, 1); }
    // Nothing more follows for now: lets go of what the joiner holds.
    void release_held();
    bool holding() const { return joiner_.pending(); }

    bool empty() const { return next_ == count_; }
    // The next key to hand out, when not empty. Taking the last one empties
    // the queue, so it has all its room for the next read. Inline: the
    // keyboard loop asks before every byte it reads.
    int next()
    {
        int const key = ready_[next_++];
        if (next_ == count_)
            count_ = next_ = 0;
        return key;
    }
    // Bytes taken but not handed out, where each key came from one byte
    // (as when input is redirected and the only keys are bytes read ahead).
    std::size_t bytes_waiting() const { return static_cast<std::size_t>(count_ - next_) + joiner_.held(); }

    // Keys one read may give before the next is taken: a terminal's
    // sequence given back key by key, an Escape, and held bytes let go.
    static constexpr int capacity = 32;

private:
    CharacterKeys characters_;
    Utf8Joiner joiner_;
    int ready_[capacity] = {};
    int count_ = 0;
    int next_ = 0;
};
