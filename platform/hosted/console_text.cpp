// Text rules shared by the POSIX and Windows homes.

#include "platform/code_page_437.h"
#include "platform/console.h"
#include "platform/hosted/text_home.h"
#include "platform/utf8.h"

namespace {

bool utf8_text = false;

const unsigned char* unsigned_bytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

std::size_t length_of(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return length;
}

void write_character(char32_t character)
{
    char bytes[utf8_longest];
    console_write(bytes, utf8_encode(character, bytes));
}

} // namespace

void use_utf8_text(bool utf8)
{
    utf8_text = utf8;
}

bool console_converts_text()
{
    return utf8_text;
}

std::size_t console_text_columns(const char* text, std::size_t limit)
{
    std::size_t columns = 0;
    if (!utf8_text) {
        while (columns <= limit && text[columns] != '\0')
            ++columns;
        return columns;
    }
    std::size_t const count = length_of(text);
    for (std::size_t i = 0; columns <= limit && i < count;) {
        char32_t character;
        std::size_t const length = utf8_decode(unsigned_bytes(text + i), count - i, character);
        if (length == 0) {
            // A stray byte shows as its code page 437 character.
            character = code_page_437_character(static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            i += length;
        }
        columns += static_cast<std::size_t>(character_columns(character));
    }
    return columns;
}

void console_write_code(int code)
{
    auto const byte = static_cast<unsigned char>(code);
    if (utf8_text) {
        write_character(code_page_437_character(byte));
    } else {
        char const raw = static_cast<char>(byte);
        console_write(&raw, 1);
    }
}

void console_write_text(const char* text, std::size_t count)
{
    if (!utf8_text) {
        console_write(text, count);
        return;
    }
    std::size_t run = 0;  // valid bytes not yet written
    std::size_t i = 0;
    while (i < count) {
        char32_t character;
        std::size_t const length = utf8_decode(unsigned_bytes(text + i), count - i, character);
        if (length > 0) {
            i += length;
            run += length;
            continue;
        }
        console_write(text + i - run, run);
        run = 0;
        write_character(code_page_437_character(static_cast<unsigned char>(text[i])));
        ++i;
    }
    console_write(text + count - run, run);
}

std::size_t console_text_key(const char* text, int& key)
{
    auto const first = static_cast<unsigned char>(*text);
    key = first;
    if (first == 0)
        return 0;
    if (!utf8_text)
        return 1;
    std::size_t available = 1;
    while (available < utf8_longest && text[available] != '\0')
        ++available;
    char32_t character;
    std::size_t const length = utf8_decode(unsigned_bytes(text), available, character);
    if (length <= 1)
        return 1;  // a byte of its own, as typed
    unsigned char const code = code_page_437_code(character);
    key = code != 0 ? code : first_character_key + static_cast<int>(character);
    return length;
}
