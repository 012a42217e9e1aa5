// decode_cost TERM ROUNDS BYTES: types BYTES ROUNDS times over at a terminal
// that TERM describes, in the C locale, takes every key out of PICKONE's own
// key loop and prints how many came and the first two. Built from the
// programs' own objects (keys/ and the POSIX home's terminfo); bench.py runs
// it under callgrind collecting inside decode_keys alone, so that reading the
// terminal's entry and starting up do not count.

#include "keys/key_reader.h"
#include "platform/posix/terminfo.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

KeyTable table;
// The C locale's: bytes as they stand.
constinit KeyReader reader(table, CharacterKeys());

// The typed bytes, as the terminal's reads give them; none of them waits.
struct Typed {
    const unsigned char* at;
    const unsigned char* end;

    Read operator()(Wait) { return at < end ? Read::byte(*at++) : Read::input_ended(); }
};

} // namespace

// Kept out of line and unmangled: callgrind counts by its name.
extern "C" [[gnu::noinline]] int decode_keys(const unsigned char* bytes, std::size_t length, int* first)
{
    Typed typed{bytes, bytes + length};
    int keys = 0;
    for (Read key = reader.next_key(typed); !key.ended(); key = reader.next_key(typed)) {
        if (keys < 2)
            first[keys] = key.code();
        ++keys;
    }
    return keys;
}

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    learn_terminal_keys(argv[1], table);
    table.use_built_in_rows();
    // The entry's rows in place now, or the first key would count their reading.
    table.add_deferred_rows();
    reader.decode_terminal(sequence_wait_ms);
    reader.set_erase(127);
    long const rounds = std::strtol(argv[2], nullptr, 10);
    std::size_t const length = std::strlen(argv[3]);
    static unsigned char typed[1 << 16];
    if (rounds < 0 || length * static_cast<std::size_t>(rounds) > sizeof typed)
        return 2;
    for (long round = 0; round < rounds; ++round)
        std::memcpy(typed + static_cast<std::size_t>(round) * length, argv[3], length);
    int first[2] = {-1, -1};
    int const keys = decode_keys(typed, length * static_cast<std::size_t>(rounds), first);
    std::printf("%d %d %d\n", keys, first[0], first[1]);
    return 0;
}
