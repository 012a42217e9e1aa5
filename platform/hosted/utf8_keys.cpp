#include "platform/hosted/utf8_keys.h"

#include "platform/code_page_437.h"
#include "platform/console.h"

namespace {

void append(KeyRun& run, unsigned char byte)
{
    run.bytes[run.count++] = byte;
}

} // namespace

KeyRun Utf8Keys::flush()
{
    KeyRun run{{}, 0};
    for (std::size_t i = 0; i < held_; ++i)
        append(run, bytes_[i]);
    held_ = 0;
    return run;
}

KeyRun Utf8Keys::feed(unsigned char byte)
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
    std::size_t const length = utf8_decode(bytes_, held_, character);
    unsigned char const code = length == held_ ? code_page_437_code(character) : 0;
    if (code == 0)
        return flush();
    held_ = 0;
    append(run, code);
    return run;
}

void KeyQueue::put(const unsigned char* bytes, int count)
{
    for (int i = 0; i < count; ++i)
        ready_[count_++] = bytes[i];
}

void KeyQueue::release_held()
{
    KeyRun const held = joiner_.flush();
    put(held.bytes, held.count);
}

void KeyQueue::take(const unsigned char* bytes, int count)
{
    if (!console_is_utf8()) {
        // One byte is one character: its code, where the set gives it one.
        unsigned char const code = count == 1 ? console_key_code(bytes[0]) : 0;
        put(count == 1 ? &code : bytes, count);
    } else if (count == 1) {
        KeyRun const run = joiner_.feed(bytes[0]);
        put(run.bytes, run.count);
    } else {
        release_held();
        put(bytes, count);
    }
}

int KeyQueue::next()
{
    if (next_ < count_)
        return ready_[next_++];
    count_ = next_ = 0;
    return -1;
}
