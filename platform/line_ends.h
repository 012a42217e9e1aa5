// Standard output for homes whose line end is CR LF: each '\n' goes out as
// CR LF, everything else unchanged, held back until the buffer is full or
// flushed, so that a line written piece by piece still goes out in one write.
#pragma once

#include <cstddef>

// send hands bytes on to the system. As a global it starts empty without a
// constructor, which a DOS program would never run.
template <std::size_t Size, void (*send)(const char*, std::size_t)>
class CrLfOutput {
    static_assert(Size >= 2, "room for a CR LF pair");

public:
    void write(const char* bytes, std::size_t count)
    {
        // A count of its own: for all the compiler knows, a char stored
        // changes used_, which it would then read again.
        std::size_t used = used_;
        for (std::size_t i = 0; i < count; ++i) {
            if (used + 2 > Size) {
                send(held_, used);
                used = 0;
            }
            if (bytes[i] == '\n')
                held_[used++] = '\r';
            held_[used++] = bytes[i];
        }
        used_ = used;
    }

    void flush()
    {
        // Under DOS a write of nothing would cut a file short where it stands.
        if (used_ > 0)
            send(held_, used_);
        used_ = 0;
    }

private:
    char held_[Size];
    std::size_t used_;
};
