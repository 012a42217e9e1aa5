#include "keys/key_queue.h"

namespace {

void append(KeyRun& run, int key)
{
    run.keys[run.count++] = key;
}

} // namespace

KeyRun Utf8Joiner::flush()
{
    KeyRun run{{}, 0};
    for (std::size_t i = 0; i < held_; ++i)
        append(run, bytes_[i]);
    held_ = 0;
    return run;
}

KeyRun Utf8Joiner::feed(unsigned char byte, const CharacterKeys& characters)
{
    KeyRun run{{}, 0};
    if (held_ > 0 && !utf8_is_continuation(byte))
        run = flush();
    if (held_ == 0) {
        needed_ = utf8_sequence_length(byte);
        if (needed_ == 1) {
            append(run, byte);
            return run;
        }
    }
    // Cannot be: a whole sequence is let go below. Says so to the compiler,
    // which cannot see that held_ stays below needed_.
    if (held_ >= utf8_longest)
        return flush();
    bytes_[held_++] = byte;
    if (held_ < needed_)
        return run;

    char32_t character = 0;
    if (utf8_decode(bytes_, held_, character) != held_)
        return flush();
    held_ = 0;
    append(run, characters.character_key(character));
    return run;
}

void KeyQueue::put(const int* keys, int count)
{
    // Never full while the keys of each read are taken before the next:
    // the readers do so, and their tests drive them past any number.
    for (int i = 0; i < count && count_ < capacity; ++i)
        ready_[count_++] = keys[i];
}

void KeyQueue::release_held()
{
    KeyRun const held = joiner_.flush();
    put(held.keys, held.count);
}

void KeyQueue::take(const unsigned char* bytes, int count)
{
    if (characters_.joins_utf8() && count == 1) {
        KeyRun const run = joiner_.feed(bytes[0], characters_);
        put(run.keys, run.count);
        return;
    }
    release_held();
    if (count == 1) {
        // In a single-byte set one byte is one character.
        put(characters_.byte_key(bytes[0]));
        return;
    }
    for (int i = 0; i < count; ++i)
        put(bytes[i]);
}
