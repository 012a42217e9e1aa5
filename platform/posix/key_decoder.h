// Turns what a terminal sends for a key into the bytes a PC keyboard gives
// under DOS: a character as itself, a key with no character code as 0 and
// its scan code. Pure: bytes and "the wait ran out" in, key bytes out.
#pragma once

#include <ctime>

constexpr int sequence_wait_ms = 50;

// A wait in milliseconds as pselect takes it: nanoseconds stay below a second.
constexpr timespec wait_time(int ms)
{
    timespec wait{};
    wait.tv_sec = ms / 1000;
    wait.tv_nsec = (ms % 1000) * 1000000L;
    return wait;
}

struct KeyBytes {
    unsigned char bytes[2];
    int count;
};

class KeyDecoder {
public:
    // erase: the terminal's erase character, delivered as DOS Backspace (8);
    // -1 when there is none.
    explicit constexpr KeyDecoder(int erase = -1) : erase_(erase) {}

    void set_erase(int erase) { erase_ = erase; }

    KeyBytes feed(unsigned char byte);
    // Called when no byte followed within sequence_wait_ms while pending().
    KeyBytes time_out();
    bool pending() const { return state_ != State::ground; }

private:
    enum class State : unsigned char { ground, escape, csi, linux_function, ss3 };

    KeyBytes character(unsigned char byte) const;
    KeyBytes finish(bool csi, unsigned char final_byte) const;
    void start_sequence(State state);

    int erase_;
    State state_ = State::ground;
    unsigned params_[2] = {0, 0};
    int param_index_ = 0;
    int length_ = 0;
    bool malformed_ = false;
};
