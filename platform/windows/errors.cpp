#include "platform/windows/errors.h"

#include "platform/console.h"

namespace {

constexpr DWORD message_size = 512;
// Kept free for the line end.
constexpr DWORD room = message_size - 2;

void append(char* message, DWORD& length, const char* text)
{
    for (; *text != '\0' && length < room; ++text)
        message[length++] = *text;
}

} // namespace

void report_error(const char* what, DWORD error)
{
    char message[message_size];
    DWORD length = 0;
    append(message, length, program_name);
    append(message, length, ": ");
    append(message, length, what);
    if (error != ERROR_SUCCESS) {
        append(message, length, ": ");
        length += FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                 error, 0, message + length, room - length, nullptr);
    }
    // The system's words end in a line end of their own.
    while (length > 0 && (message[length - 1] == '\r' || message[length - 1] == '\n' ||
                          message[length - 1] == ' '))
        --length;
    message[length++] = '\r';
    message[length++] = '\n';
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, length, &written, nullptr);
}
