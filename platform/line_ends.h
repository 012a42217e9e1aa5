// Text mode for homes whose line end is CR LF: each '\n' goes out as CR LF,
// everything else unchanged, gathered in a buffer so the sink is called few times.
#pragma once

#include <cstddef>

template <std::size_t Size, class Sink>
void write_with_crlf(const char* bytes, std::size_t count, char (&buffer)[Size], Sink sink)
{
    static_assert(Size >= 2, "room for a CR LF pair");
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (used + 2 > Size) {
            sink(buffer, used);
            used = 0;
        }
        if (bytes[i] == '\n')
            buffer[used++] = '\r';
        buffer[used++] = bytes[i];
    }
    if (used > 0)
        sink(buffer, used);
}
