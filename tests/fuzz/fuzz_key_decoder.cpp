// The terminal key decoder on byte streams with "the wait ran out" mixed in
// (byte FFh alone; FFh FFh is a typed FFh). The input's first byte says how
// many rows of its own, as a terminal's entry gives them, come before the
// built-in ones. Every key must be one byte as typed, or 0 and a scan code;
// with the built-in rows alone a sequence never leaks letters, and with any
// rows no more characters come out than bytes went in.

#include "platform/posix/key_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr unsigned char wait_marker = 0xff;
constexpr int erase_character = 127;
constexpr int most_rows = 7;
constexpr int key_names = static_cast<int>(PcKeyName::keypad_last) + 1;

void require(bool promise)
{
    if (!promise)
        std::abort();
}

bool is_letter(int byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

// Takes rows off the front of the input: a length, the bytes, a key byte.
std::size_t read_rows(const std::uint8_t* data, std::size_t size, KeyTable& table, int& rows)
{
    std::size_t used = 1;
    rows = size > 0 ? data[0] % (most_rows + 1) : 0;
    for (int row = 0; row < rows; ++row) {
        if (used >= size)
            return size;
        std::size_t const length = data[used++] % (longest_key_sequence + 1);
        if (used + length + 1 > size)
            return size;
        auto const key = static_cast<PcKeyName>(data[used + length] % key_names);
        auto const modifiers = static_cast<unsigned>(data[used + length] >> 5);
        table.add(data + used, length, key, modifiers);
        used += length + 1;
    }
    return used;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    KeyTable table;
    int rows = 0;
    std::size_t const start = read_rows(data, size, table, rows);
    table.add_built_in_rows();
    KeyDecoder decoder(table, erase_character);
    long characters = 0;
    long fed = 0;
    for (std::size_t i = start; i < size; ++i) {
        bool const was_pending = decoder.pending();
        int byte = -1;
        if (data[i] == wait_marker && !(i + 1 < size && data[i + 1] == wait_marker)) {
            decoder.time_out();
            require(!decoder.pending());
        } else {
            if (data[i] == wait_marker)
                ++i;
            byte = data[i];
            ++fed;
            decoder.feed(data[i]);
        }
        for (KeyBytes got = decoder.next_key(); got.count > 0; got = decoder.next_key()) {
            require(got.count <= 2);
            if (got.count == 2) {
                require(got.bytes[0] == 0 && got.bytes[1] != 0);
                continue;
            }
            ++characters;
            require(characters <= fed);
            int const key = got.bytes[0];
            if (!was_pending && byte >= 0 && rows == 0) {
                // Outside a sequence a byte is itself, or Backspace for erase.
                require(key == (byte == erase_character ? 8 : byte));
            } else if (rows == 0) {
                require(!is_letter(key));
            }
        }
    }
    return 0;
}
