// Standard output on Windows: the standard output handle, bytes unchanged,
// each newline as CR LF, in few WriteFile calls.

#include "platform/console.h"
#include "platform/line_ends.h"

#include <windows.h>

namespace {

constexpr std::size_t buffer_size = 1024;

void write_all(HANDLE output, const char* bytes, std::size_t count)
{
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(output, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0)
            return;
        bytes += written;
        count -= written;
    }
}

} // namespace

void console_write(const char* bytes, std::size_t count)
{
    HANDLE const output = GetStdHandle(STD_OUTPUT_HANDLE);
    char buffer[buffer_size];
    write_with_crlf(bytes, count, buffer,
                    [output](const char* chunk, std::size_t size) { write_all(output, chunk, size); });
}
