/*
 * Turns a terminal name into key rows: candidate folders are tried in a fixed order, each under
 * two layouts, and the first file that can be read and whose rows defer_terminfo_rows accepts ends
 * the search. A candidate that fails either step only moves the search on to the next place.
 * Candidates share one static buffer, so each read overwrites the one before, and the bytes of the
 * accepted entry stay there after the return.
 */
#include "platform/posix/terminfo.h"

#include "keys/terminfo_entry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ncurses writes no bigger entry.
constexpr std::size_t largest_entry = 32768;

// An entry is a regular file. A FIFO under its name would hold the open up,
// a terminal hand over the user's keys as the entry: the file is opened
// without waiting and without becoming our terminal, and anything else is
// passed over for the next place.
bool read_file(const char* path, unsigned char* buffer, std::size_t room, std::size_t& size)
{
    int const descriptor = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        return false;
    }
    // One read may return less than was asked for, so reading goes on until end of file or a full
    // buffer; a call cut short by a signal is repeated.
    size = 0;
    while (size < room) {
        ssize_t const got = read(descriptor, buffer + size, room - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += static_cast<std::size_t>(got);
    }
    close(descriptor);
    return size > 0;
}

unsigned char entry_bytes[largest_entry];

// Tries folder/t/term and folder/74/term (the letter and the hex layouts).
bool learn_from_folder(const char* folder, std::size_t folder_length, const char* term, KeyTable& table)
{
    constexpr char hex_digits[] = "0123456789abcdef";
    char path[4096];
    std::size_t const term_length = std::strlen(term);
    // The 5 covers two slashes, a subfolder of up to two characters and the final zero:
    // "/etc/terminfo" (13) and "xterm" (5) need 23 bytes in the hex layout.
    if (folder_length == 0 || folder_length + term_length + 5 > sizeof path)
        return false;
    // Unsigned, since a negative char would index before hex_digits.
    auto const first = static_cast<unsigned char>(term[0]);
    char const letter[] = {term[0], '\0'};
    char const hex[] = {hex_digits[first >> 4], hex_digits[first & 15], '\0'};
    for (const char* subfolder : {letter, hex}) {
        std::memcpy(path, folder, folder_length);
        std::size_t length = folder_length;
        path[length++] = '/';
        for (const char* c = subfolder; *c; ++c)
            path[length++] = *c;
        path[length++] = '/';
        std::memcpy(path + length, term, term_length + 1);
        std::size_t size = 0;
        if (read_file(path, entry_bytes, sizeof entry_bytes, size) && defer_terminfo_rows(entry_bytes, size, table))
            return true;
    }
    return false;
}

constexpr const char* system_folders[] = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

bool learn_from_system(const char* term, KeyTable& table, TerminfoFolders system)
{
    for (std::size_t i = 0; i < system.count; ++i) {
        if (learn_from_folder(system.names[i], std::strlen(system.names[i]), term, table))
            return true;
    }
    return false;
}

} // namespace

bool learn_terminal_keys(const char* term, KeyTable& table)
{
    return learn_terminal_keys(term, table, {system_folders, sizeof system_folders / sizeof system_folders[0]});
}

bool learn_terminal_keys(const char* term, KeyTable& table, TerminfoFolders system)
{
    // The first letter names the subfolder, so an empty term has no path, and a slash would lead
    // out of the folder being tried.
    if (!term || !*term || std::strchr(term, '/'))
        return false;
    if (const char* own = std::getenv("TERMINFO"); own && *own && learn_from_folder(own, std::strlen(own), term, table))
        return true;
    if (const char* home = std::getenv("HOME"); home && *home) {
        constexpr char own_folder[] = "/.terminfo";
        char folder[4096];
        std::size_t const length = std::strlen(home);
        // sizeof own_folder counts the final zero, which is copied too but left out of the length
        // passed on: a HOME of 7 characters fills 18 bytes and gives a folder of 17.
        if (length + sizeof own_folder <= sizeof folder) {
            std::memcpy(folder, home, length);
            std::memcpy(folder + length, own_folder, sizeof own_folder);
            if (learn_from_folder(folder, length + sizeof own_folder - 1, term, table))
                return true;
        }
    }
    if (const char* folders = std::getenv("TERMINFO_DIRS"); folders) {
        // Colon-separated; an empty element stands for the system's folders.
        for (const char* start = folders;;) {
            const char* end = std::strchr(start, ':');
            std::size_t const length = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
            // "a::b" tries a, then the system's folders, then b. A variable set to nothing is one
            // empty element.
            if (length == 0 ? learn_from_system(term, table, system) : learn_from_folder(start, length, term, table))
                return true;
            if (!end)
                break;
            start = end + 1;
        }
    }
    return learn_from_system(term, table, system);
}
