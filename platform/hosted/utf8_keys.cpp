#include "platform/hosted/utf8_keys.h"

#include "platform/code_page_437.h"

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
