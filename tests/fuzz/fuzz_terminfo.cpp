// A terminal's compiled entry, whatever its bytes. Its rows, deferred as
// PICKONE defers them, must decode each key string of the entry, typed as
// the first key at a fresh terminal, as the rows built at once do: a byte
// that may start a row and is not noted would leave the rows unread. The
// entry is checked the same way by both, and read only within its bytes.

#include "keys/key_reader.h"
#include "keys/terminfo_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr int erase_character = 127;
constexpr int most_keys = 2 * longest_key_sequence;

void require(bool promise)
{
    if (!promise)
        std::abort();
}

struct Keys {
    int keys[most_keys];
    int count = 0;
};

// The typed bytes, then the wait running out, then the end.
struct Typed {
    const unsigned char* bytes;
    std::size_t length;
    std::size_t at = 0;

    Read operator()(Wait wait)
    {
        if (at < length)
            return Read::byte(bytes[at++]);
        return wait.is_for_ever() ? Read::input_ended() : Read::wait_ran_out();
    }
};

// The keys a terminal with table's rows gives for bytes, in code page 437:
// through a copy of it, which takes its deferred rows as the program's table
// does.
Keys typed_keys(KeyTable table, const unsigned char* bytes, std::size_t length)
{
    KeyReader reader(table, CharacterKeys());
    reader.decode_terminal(sequence_wait_ms);
    reader.set_erase(erase_character);
    Typed typed{bytes, length};
    Keys keys;
    for (Read key = reader.next_key(typed); !key.ended(); key = reader.next_key(typed)) {
        require(keys.count < most_keys);
        keys.keys[keys.count++] = key.code();
    }
    return keys;
}

bool same(const Keys& a, const Keys& b)
{
    if (a.count != b.count)
        return false;
    for (int i = 0; i < a.count; ++i) {
        if (a.keys[i] != b.keys[i])
            return false;
    }
    return true;
}

// Each first byte once: only the first byte typed decides whether the rows
// are read.
class KeyStrings {
public:
    KeyStrings(const KeyTable& deferred, const KeyTable& at_once) : deferred_(deferred), at_once_(at_once) {}

    void type(const KeyString& text)
    {
        if (!text.bytes || text.length == 0 || text.length > longest_key_sequence)
            return;
        unsigned char bytes[longest_key_sequence];
        for (std::size_t i = 0; i < text.length; ++i)
            bytes[i] = text.bytes[i] == terminfo_stored_nul ? 0 : text.bytes[i];
        if (typed_first_[bytes[0]])
            return;
        typed_first_[bytes[0]] = true;
        require(same(typed_keys(deferred_, bytes, text.length), typed_keys(at_once_, bytes, text.length)));
    }

private:
    const KeyTable& deferred_;
    const KeyTable& at_once_;
    bool typed_first_[256] = {};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static KeyTable deferred;
    static KeyTable at_once;
    deferred = KeyTable{};
    at_once = KeyTable{};
    static TerminfoKeys keys;
    bool const entry = defer_terminfo_rows(data, size, deferred);
    require(read_terminfo_keys(data, size, keys) == entry);
    if (!entry)
        return 0;
    add_terminfo_rows(keys, at_once);
    deferred.use_built_in_rows();
    at_once.use_built_in_rows();
    KeyStrings strings(deferred, at_once);
    for (const KeyString& text : keys.function)
        strings.type(text);
    for (const KeyString& text : keys.named)
        strings.type(text);
    for (const auto& modified : keys.modified) {
        for (const KeyString& text : modified)
            strings.type(text);
    }
    return 0;
}
