#include "platform/code_page_437.h"

#include <cstddef>

namespace {

constexpr char32_t house = 0x2302;  // what the DOS console shows for 127

// Box drawing runs from 179 to 218; its other codes are corners and joins.
constexpr unsigned char first_box_code = 179;
constexpr unsigned char last_box_code = 218;
constexpr unsigned char single_vertical = 179;
constexpr unsigned char double_vertical = 186;
constexpr unsigned char single_horizontal = 196;
constexpr unsigned char double_horizontal = 205;

// What the DOS console shows for the control codes 1 to 31 (0 shows blank).
constexpr char16_t control_codes[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// 128 to 255.
constexpr char16_t high_half[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr std::size_t high_half_count = sizeof high_half / sizeof high_half[0];

// The upper half by character, for the look-up of every key and every
// character of a list: sorted, with where each 256 code points start in it,
// so that a character of a page with none of them costs a look-up alone.
constexpr unsigned highest_page = 0x25;  // box drawing and blocks

struct ByCharacter {
    struct Entry {
        char16_t character;
        unsigned char code;
    };
    Entry entries[high_half_count];
    unsigned char page_start[highest_page + 2];
};

constexpr ByCharacter sorted_by_character()
{
    ByCharacter sorted{};
    for (std::size_t i = 0; i < high_half_count; ++i) {
        ByCharacter::Entry const entry{high_half[i], static_cast<unsigned char>(128 + i)};
        std::size_t place = i;
        for (; place > 0 && sorted.entries[place - 1].character > entry.character; --place)
            sorted.entries[place] = sorted.entries[place - 1];
        sorted.entries[place] = entry;
    }
    std::size_t next = 0;
    for (unsigned page = 0; page <= highest_page + 1; ++page) {
        while (next < high_half_count && sorted.entries[next].character >> 8 < page)
            ++next;
        sorted.page_start[page] = static_cast<unsigned char>(next);
    }
    return sorted;
}

constexpr ByCharacter by_character = sorted_by_character();
static_assert(by_character.entries[high_half_count - 1].character >> 8 == highest_page, "the last page holds the last");

} // namespace

char32_t code_page_437_character(unsigned char code)
{
    if (code < 32)
        return control_codes[code];
    if (code == 127)
        return house;
    return code < 128 ? code : high_half[code - 128];
}

unsigned char code_page_437_code(char32_t character)
{
    char32_t const page = character >> 8;
    if (page > highest_page)
        return 0;
    // Binary search within the page: the first entry at or above character.
    std::size_t low = by_character.page_start[page];
    std::size_t const end = by_character.page_start[page + 1];
    std::size_t high = end;
    while (low < high) {
        std::size_t const middle = low + (high - low) / 2;
        if (by_character.entries[middle].character < character)
            low = middle + 1;
        else
            high = middle;
    }
    return low < end && by_character.entries[low].character == character ? by_character.entries[low].code : 0;
}

char code_page_437_stand_in(unsigned char code)
{
    switch (code) {
    case single_vertical:
    case double_vertical: return '|';
    case single_horizontal: return '-';
    case double_horizontal: return '=';
    default: return code >= first_box_code && code <= last_box_code ? '+' : code_page_437_unknown;
    }
}
