// What one read of the keyboard gives, and how long it may wait for it.
#pragma once

// A typed character that code page 437 lacks is one key: this plus the
// character's number, never a byte.
constexpr int first_character_key = 0x100;

// A byte (or a key's byte, as the keyboard gives it), a character key, the
// wait running out, or the end of the input.
class Read {
public:
    static constexpr Read byte(unsigned char byte) { return Read(byte); }
    // A byte, or first_character_key and up.
    static constexpr Read key(int key) { return Read(key); }
    static constexpr Read wait_ran_out() { return Read(ran_out_value); }
    static constexpr Read input_ended() { return Read(ended_value); }

    constexpr bool is_key() const { return value_ >= 0; }
    constexpr bool ran_out() const { return value_ == ran_out_value; }
    constexpr bool ended() const { return value_ == ended_value; }
    // Of a key: its byte, or first_character_key and up.
    constexpr int code() const { return value_; }

    friend constexpr bool operator==(Read, Read) = default;

private:
    static constexpr int ended_value = -1;
    static constexpr int ran_out_value = -2;

    explicit constexpr Read(int value) : value_(value) {}

    int value_;
};

// How long a read may wait for its byte: as long as it takes, or some
// milliseconds.
class Wait {
public:
    static constexpr Wait for_ever() { return Wait(for_ever_value); }
    static constexpr Wait milliseconds(int ms) { return Wait(ms); }

    constexpr bool is_for_ever() const { return ms_ == for_ever_value; }
    // Unless for ever.
    constexpr int ms() const { return ms_; }

private:
    static constexpr int for_ever_value = -1;

    explicit constexpr Wait(int ms) : ms_(ms) {}

    int ms_;
};
