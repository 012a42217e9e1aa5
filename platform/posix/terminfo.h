// The terminfo entry of the terminal that TERM names, found where curses
// looks for it and read into memory; its key rows are keys/terminfo_entry's.
#pragma once

#include "keys/key_table.h"

#include <cstddef>

// Finds the entry of term where curses looks ($TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS, then the system's folders; an empty element of
// $TERMINFO_DIRS stands for the system's folders) and defers its rows. Only
// a regular file counts. False when there is none. The entry is kept in one
// buffer, which the next call takes over: the table takes its rows before.
bool learn_terminal_keys(const char* term, KeyTable& table);

// The system's folders, in the order they are tried.
struct TerminfoFolders {
    const char* const* names;
    std::size_t count;
};

// The same with other folders standing for the system's, as the tests need.
bool learn_terminal_keys(const char* term, KeyTable& table, TerminfoFolders system);
