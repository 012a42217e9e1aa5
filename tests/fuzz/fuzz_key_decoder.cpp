// The terminal key decoder on byte streams with "the wait ran out" mixed in
// (byte FFh alone; FFh FFh is a typed FFh). Every key it gives must be one
// byte as typed, or 0 and a scan code; a sequence never leaks letters.

#include "platform/posix/key_decoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr unsigned char wait_marker = 0xff;
constexpr unsigned char escape = 0x1b;
constexpr int erase_character = 127;

void require(bool promise)
{
    if (!promise)
        std::abort();
}

bool is_letter(int byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

void check(KeyBytes got, bool was_pending, int fed)
{
    require(got.count >= 0 && got.count <= 2);
    if (got.count == 2) {
        require(got.bytes[0] == 0 && got.bytes[1] != 0);
        return;
    }
    if (got.count == 0)
        return;
    int const key = got.bytes[0];
    if (!was_pending) {
        // Outside a sequence a byte is itself, or Backspace for erase.
        require(key == (fed == erase_character ? 8 : fed));
        return;
    }
    require(!is_letter(key));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    KeyDecoder decoder(erase_character);
    for (std::size_t i = 0; i < size; ++i) {
        bool const was_pending = decoder.pending();
        if (data[i] == wait_marker && !(i + 1 < size && data[i + 1] == wait_marker)) {
            KeyBytes const got = decoder.time_out();
            require(!decoder.pending());
            require(got.count != 1 || got.bytes[0] == escape);
            check(got, was_pending, escape);
            continue;
        }
        if (data[i] == wait_marker)
            ++i;
        check(decoder.feed(data[i]), was_pending, data[i]);
    }
    return 0;
}
