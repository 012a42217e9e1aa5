// Text rules shared by the POSIX and Windows homes: one path for every
// character set, through a table of what each code looks like on the console.

#include "keys/character_keys.h"
#include "keys/utf8.h"
#include "platform/code_page_437.h"
#include "platform/console.h"
#include "platform/hosted/text_home.h"
#include "platform/text_length.h"

namespace {

constexpr int code_count = 256;
constexpr unsigned char first_high_byte = 0x80;

CharacterSet character_set = CharacterSet::code_page_437;

// A code as the console shows it; length 0 until first needed.
struct ShownCode {
    unsigned char length;
    char bytes[utf8_longest];
};

// Each entry is worked out the first time it is needed: asking the C library
// for all of them at start would cost more than the rest of FLANK's run.
ShownCode shown_codes[code_count];

// One piece of text: a character of the console's set; with length 0 a
// stray byte or a control code, which shows as its code page 437 character;
// or a control character of the set, which shows as a stand-in.
struct Piece {
    std::size_t length;
    std::size_t columns;
    bool stands_in;
};

const unsigned char* unsigned_bytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

// In a single-byte set: the character byte shows, or 0 for none, as a
// control character shows none either.
char32_t shown_character(unsigned char byte)
{
    char32_t const character = set_character(byte);
    return is_control_character(character) ? 0 : character;
}

ShownCode work_out(unsigned char code)
{
    ShownCode shown{1, {static_cast<char>(code)}};
    char32_t const character = code_page_437_character(code);
    if (character_set == CharacterSet::utf8) {
        shown.length = static_cast<unsigned char>(utf8_encode(character, shown.bytes));
    } else if (character_set == CharacterSet::single_byte && character >= 0x7F) {
        // Only a byte that shows this very character: never a control, and
        // never a best-fit look-alike the set's own conversion picked.
        int const byte = set_byte(character);
        bool const shows = byte >= 0 && shown_character(static_cast<unsigned char>(byte)) == character;
        shown.bytes[0] = shows ? static_cast<char>(byte) : code_page_437_stand_in(code);
    }
    return shown;
}

const ShownCode& shown_code(unsigned char code)
{
    ShownCode& shown = shown_codes[code];
    if (shown.length == 0)
        shown = work_out(code);
    return shown;
}

void write_code(unsigned char code)
{
    const ShownCode& shown = shown_code(code);
    console_write(shown.bytes, shown.length);
}

// Printable ASCII stands for itself in every set. A control code would
// move the cursor or start a terminal sequence instead of taking its column.
Piece read_piece(const char* text, std::size_t count)
{
    auto const lead = static_cast<unsigned char>(text[0]);
    if (character_set == CharacterSet::code_page_437)
        return {1, 1, false};
    if (lead < first_high_byte)
        return {is_control_character(lead) ? 0u : 1u, 1, false};
    char32_t character = 0;
    std::size_t length = 0;
    if (character_set == CharacterSet::utf8) {
        length = utf8_decode(unsigned_bytes(text), count, character);
    } else {
        character = shown_character(lead);
        length = character != 0 ? 1 : 0;
    }
    if (length == 0)
        return {0, 1, false};
    if (is_control_character(character))
        return {length, 1, true};
    return {length, static_cast<std::size_t>(character_columns(character)), false};
}

} // namespace

void use_character_set(CharacterSet set)
{
    if (set == character_set)
        return;
    character_set = set;
    for (ShownCode& shown : shown_codes)
        shown = ShownCode{};
}

std::size_t console_text_columns(const char* text, std::size_t limit)
{
    std::size_t columns = 0;
    if (character_set == CharacterSet::code_page_437) {
        while (columns <= limit && text[columns] != '\0')
            ++columns;
        return columns;
    }
    std::size_t const count = length_of(text);
    for (std::size_t i = 0; columns <= limit && i < count;) {
        Piece const piece = read_piece(text + i, count - i);
        i += piece.length == 0 ? 1 : piece.length;
        columns += piece.columns;
    }
    return columns;
}

void console_write_code(int code)
{
    // Each code is its own byte: no table to fill.
    if (character_set == CharacterSet::code_page_437) {
        char const byte = static_cast<char>(code);
        console_write(&byte, 1);
        return;
    }
    write_code(static_cast<unsigned char>(code));
}

void console_write_text(const char* text, std::size_t count)
{
    if (character_set == CharacterSet::code_page_437) {
        console_write(text, count);
        return;
    }
    std::size_t run = 0;  // characters of the set not yet written
    std::size_t i = 0;
    while (i < count) {
        Piece const piece = read_piece(text + i, count - i);
        if (piece.length > 0 && !piece.stands_in) {
            i += piece.length;
            run += piece.length;
            continue;
        }
        console_write(text + i - run, run);
        run = 0;
        if (piece.stands_in) {
            console_write(&code_page_437_unknown, 1);
            i += piece.length;
        } else {
            write_code(static_cast<unsigned char>(text[i]));
            ++i;
        }
    }
    console_write(text + count - run, run);
}

CharacterKeys console_character_keys()
{
    return CharacterKeys(character_set, code_page_437_code, set_character);
}
