#include "keys/character_keys.h"

std::size_t CharacterKeys::text_key(const char* text, int& key) const
{
    auto const first = static_cast<unsigned char>(*text);
    if (first == 0) {
        key = 0;
        return 0;
    }
    if (!joins_utf8()) {
        key = byte_key(first);
        return 1;
    }
    std::size_t available = 1;
    while (available < utf8_longest && text[available] != '\0')
        ++available;
    char32_t character;
    std::size_t const length = utf8_decode(reinterpret_cast<const unsigned char*>(text), available, character);
    if (length <= 1) {
        key = first;  // a byte of its own, as typed
        return 1;
    }
    key = character_key(character);
    return length;
}
