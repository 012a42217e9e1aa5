// PICKONE's list of answers: which keys it holds, and the status each gives.
#pragma once

#include "keys/read.h"

#include <cstddef>

// Characters below is how the console's characters become keys: keys/'s
// CharacterKeys, or at a console of bytes alone a type that says so when the
// program is built. It has converts() and text_key(text, key).

// Input that ends before an answer must not look like any listed key
// a caller is likely to test for, and must never leave us spinning.
constexpr int no_answer_status = 255;

// What Answers gives for a key the list does not hold.
constexpr int not_an_answer = -1;

// The keys of a list, one by one, as the keyboard gives them.
template <typename Characters>
class ListedKeys {
public:
    ListedKeys(const char* list, const Characters& characters) : list_(list), characters_(characters) {}

    // False at the end of the list.
    bool next(int& key)
    {
        std::size_t const length = characters_.text_key(list_ + offset_, key);
        offset_ += length;
        return length != 0;
    }

    // The rest of the list, from the key next() gives next.
    const char* rest() const { return list_ + offset_; }

private:
    const char* list_;
    const Characters& characters_;
    std::size_t offset_ = 0;
};

// A console of bytes alone is known when the program is built: it needs no
// room for the statuses of characters.
template <typename Characters>
constexpr bool gives_character_keys = requires(const Characters& characters) { characters.character_key(U'a'); };

constexpr int status_count = 256;

// A byte answers with itself. A character key has no byte, so it answers
// with the last byte of its UTF-8 form (0x80 + its low 6 bits); where a
// listed byte or an earlier character has that status, with the next one
// up that is free, so that the answers keep statuses of their own. Once
// all are taken, a character answers with its own.
//
// Worked out once, as the program starts, so that each key typed costs a
// look-up or two whatever the list's length: only where more characters
// are listed than there are statuses is the rest of the list, from the
// first that had none, read again for a character key none was kept for.
template <typename Characters, bool = gives_character_keys<Characters>>
class Answers {
public:
    Answers(const char* list, const Characters& characters) : characters_(characters)
    {
        owner_[0] = owner_[no_answer_status] = reserved;
        int free = status_count - 2;
        ListedKeys keys(list, characters);
        int listed;
        while (keys.next(listed)) {
            if (listed >= first_character_key)
                continue;
            if (owner_[listed] == 0)
                --free;
            owner_[listed] = listed_byte;
        }
        ListedKeys listed_characters(list, characters);
        while (free != 0 && listed_characters.next(listed)) {
            if (listed < first_character_key)
                continue;
            // A repeat meets its own status on the way up from where it
            // starts, as every status it passed was taken before it took
            // that one: it keeps it.
            int const status = place(listed);
            if (owner_[status] == 0) {
                owner_[status] = listed;
                --free;
            }
        }
        rest_ = free == 0 ? listed_characters.rest() : nullptr;
    }

    // The status key answers with, or not_an_answer.
    int status(int key) const
    {
        if (key < first_character_key)
            return owner_[key] == listed_byte ? key : not_an_answer;
        int const status = place(key);
        if (owner_[status] == key)
            return status;
        if (rest_ == nullptr)
            return not_an_answer;
        ListedKeys keys(rest_, characters_);
        int listed;
        while (keys.next(listed)) {
            if (listed == key)
                return own_status(key);
        }
        return not_an_answer;
    }

private:
    // Who has each status: 0 none yet, then a listed byte, one kept for no
    // key, or the character key that took it.
    static constexpr int listed_byte = 1;
    static constexpr int reserved = 2;

    static constexpr int own_status(int key) { return 0x80 | (key & 0x3F); }

    // Where key's status is, or would be: its own or the first one up that
    // is free or key's. Once every status is taken, one that is not key's.
    int place(int key) const
    {
        int status = own_status(key);
        for (int tries = 0; tries < status_count && owner_[status] != 0 && owner_[status] != key; ++tries)
            status = (status + 1) % status_count;
        return status;
    }

    const Characters& characters_;
    int owner_[status_count] = {};
    const char* rest_ = nullptr;
};

// At a console of bytes alone every key is a byte, answering with itself;
// its list, a DOS command tail, is short enough to look through for each.
template <typename Characters>
class Answers<Characters, false> {
public:
    Answers(const char* list, const Characters& characters) : list_(list), characters_(characters) {}

    int status(int key) const
    {
        ListedKeys keys(list_, characters_);
        int listed;
        while (keys.next(listed)) {
            if (listed == key)
                return key;
        }
        return not_an_answer;
    }

private:
    const char* list_;
    const Characters& characters_;
};
