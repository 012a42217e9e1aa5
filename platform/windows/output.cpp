// Standard output on Windows: the standard output handle, bytes unchanged,
// each newline as CR LF, held back so that a line goes out in one WriteFile.

#include "platform/console.h"
#include "platform/line_ends.h"
#include "platform/windows/errors.h"

#include <windows.h>

namespace {

constexpr std::size_t buffer_size = 1024;

bool lost = false;

// Says once why output was lost. A reader that went away needs no word.
void lose_output(DWORD error)
{
    lost = true;
    if (error != ERROR_BROKEN_PIPE && error != ERROR_NO_DATA && error != ERROR_PIPE_NOT_CONNECTED)
        report_error("write error", error);
}

void write_all(const char* bytes, std::size_t count)
{
    HANDLE const output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (count > 0 && !lost) {
        DWORD written = 0;
        if (!WriteFile(output, bytes, static_cast<DWORD>(count), &written, nullptr)) {
            lose_output(GetLastError());
            return;
        }
        if (written == 0) {
            lose_output(ERROR_WRITE_FAULT);
            return;
        }
        bytes += written;
        count -= written;
    }
}

CrLfOutput<buffer_size, write_all> output;

} // namespace

void console_write(const char* bytes, std::size_t count)
{
    output.write(bytes, count);
}

bool console_flush()
{
    output.flush();
    return !lost;
}
