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

private:
    const char* list_;
    const Characters& characters_;
    std::size_t offset_ = 0;
};

template <typename Characters>
bool is_listed(int key, const char* answers, const Characters& characters)
{
    ListedKeys list(answers, characters);
    int listed;
    while (list.next(listed)) {
        if (listed == key)
            return true;
    }
    return false;
}

// A byte answers with itself. A character key has no byte, so it answers
// with the last byte of its UTF-8 form (0x80 + its low 6 bits); where a
// listed byte or an earlier character has that status, with the next one
// up that is free, so that the answers keep statuses of their own. Once
// all are taken, a character answers with its own. key must be listed.
template <typename Characters>
int answer_status(int key, const char* answers, const Characters& characters)
{
    // Only a console that converts text gives character keys.
    if (!characters.converts() || key < first_character_key)
        return key;
    constexpr int statuses = 256;
    // Who has each status: 0 none yet, 1 a byte or the reserved ones, else
    // the character that took it. A repeat meets its own status on the way
    // up from where it starts, as every status it passed was taken before
    // it took that one; it keeps it, without a search of the list.
    constexpr int byte_owner = 1;
    int owner[statuses] = {};
    owner[0] = owner[no_answer_status] = byte_owner;
    int free = statuses - 2;
    ListedKeys bytes(answers, characters);
    int listed;
    while (bytes.next(listed)) {
        if (listed < first_character_key && owner[listed] == 0) {
            owner[listed] = byte_owner;
            --free;
        }
    }
    ListedKeys listed_characters(answers, characters);
    while (listed_characters.next(listed)) {
        if (listed < first_character_key)
            continue;
        int status = 0x80 | (listed & 0x3F);
        if (free == 0) {
            if (listed == key)
                return status;
            continue;
        }
        while (owner[status] != 0 && owner[status] != listed)
            status = (status + 1) % statuses;
        // The key's first place in the list is where it takes its status.
        if (listed == key)
            return status;
        if (owner[status] == 0) {
            owner[status] = listed;
            --free;
        }
    }
    return no_answer_status;
}
