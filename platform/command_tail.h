// Splits a DOS command tail (or the rest of a Windows command line) into
// arguments, by one set of rules on both homes:
//  - outside double quotes, runs of blanks and tabs separate arguments;
//  - a double quote is dropped and opens or closes a quoted stretch, so
//    touching pieces form one argument and "" alone is an empty argument;
//  - a run of backslashes right before a double quote gives one backslash
//    per pair, and an odd run makes that quote an ordinary character;
//  - every other backslash is ordinary.
// Windows splits its UTF-16 line, before a code page can make a backslash of
// a character's second byte.
#pragma once

#include <cstddef>

template <class Char>
struct BasicArgumentStorage {
    Char* bytes;            // where the arguments' text goes, each zero-terminated
    std::size_t capacity;   // size of bytes, in characters
    Char** arguments;       // receives one pointer per argument, then a null
    std::size_t slots;      // size of arguments, the null included
};

using ArgumentStorage = BasicArgumentStorage<char>;
using WideArgumentStorage = BasicArgumentStorage<wchar_t>;

// Returns the number of arguments stored. Never writes outside storage: what
// does not fit is left off (2 * length + 1 characters always suffice).
std::size_t split_command_tail(const char* tail, std::size_t length, const ArgumentStorage& storage);
std::size_t split_command_tail(const wchar_t* tail, std::size_t length, const WideArgumentStorage& storage);
