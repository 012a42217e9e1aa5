#include "platform/command_tail.h"

namespace {

template <class Char>
bool is_separator(Char c)
{
    return c == ' ' || c == '\t';
}

template <class Char>
class Writer {
public:
    explicit Writer(const BasicArgumentStorage<Char>& storage) : storage_(storage) {}

    void put(Char c)
    {
        // The last byte is kept for the closing zero.
        if (used_ + 1 < storage_.capacity)
            storage_.bytes[used_++] = c;
    }

    void put_backslashes(std::size_t count)
    {
        for (; count > 0; --count)
            put('\\');
    }

    // Returns false when there is no room for another argument.
    bool begin()
    {
        if (count_ + 1 >= storage_.slots || used_ >= storage_.capacity)
            return false;
        storage_.arguments[count_] = storage_.bytes + used_;
        return true;
    }

    void end()
    {
        storage_.bytes[used_++] = '\0';
        ++count_;
    }

    std::size_t finish()
    {
        if (storage_.slots > 0)
            storage_.arguments[count_] = nullptr;
        return count_;
    }

private:
    const BasicArgumentStorage<Char>& storage_;
    std::size_t used_ = 0;
    std::size_t count_ = 0;
};

template <class Char>
std::size_t split(const Char* tail, std::size_t length, const BasicArgumentStorage<Char>& storage)
{
    Writer<Char> out(storage);
    std::size_t i = 0;
    for (;;) {
        while (i < length && is_separator(tail[i]))
            ++i;
        if (i == length || !out.begin())
            break;
        bool quoted = false;
        while (i < length && (quoted || !is_separator(tail[i]))) {
            Char const c = tail[i];
            if (c == '\\') {
                std::size_t run = 0;
                while (i < length && tail[i] == '\\') {
                    ++run;
                    ++i;
                }
                if (i < length && tail[i] == '"') {
                    out.put_backslashes(run / 2);
                    if (run % 2 == 1) {
                        out.put('"');
                        ++i;
                    }
                } else {
                    out.put_backslashes(run);
                }
            } else if (c == '"') {
                quoted = !quoted;
                ++i;
            } else {
                out.put(c);
                ++i;
            }
        }
        out.end();
    }
    return out.finish();
}

} // namespace

std::size_t split_command_tail(const char* tail, std::size_t length, const ArgumentStorage& storage)
{
    return split(tail, length, storage);
}

std::size_t split_command_tail(const wchar_t* tail, std::size_t length, const WideArgumentStorage& storage)
{
    return split(tail, length, storage);
}
