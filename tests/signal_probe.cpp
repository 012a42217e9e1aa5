// Run under an emulator, says which of its own signals each signal sent to
// the emulator became, so that the tests learn the emulator's numbering
// instead of assuming one: "ready" once every handler is in place, then a
// line for each signal caught ("abort", "first real-time" or its number),
// and "read" for each byte read from standard input: a signal sent before a
// byte is written has been acted on by then. It ends when its input does.
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

void put(const char* text)
{
    size_t size = 0;
    while (text[size] != '\0')
        ++size;
    if (write(STDOUT_FILENO, text, size) < 0)
        _exit(1);
}

extern "C" void caught(int number)
{
    if (number == SIGABRT) {
        put("abort\n");
    } else if (number == SIGRTMIN) {
        put("first real-time\n");
    } else {
        char line[8] = {};
        int at = 6;
        line[at] = '\n';
        do {
            line[--at] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        put(line + at);
    }
}

} // namespace

int main()
{
    struct sigaction action = {};
    action.sa_handler = caught;
    sigfillset(&action.sa_mask);
    // Those the C library keeps for itself refuse, and that is fine.
    for (int number = 1; number <= SIGRTMAX; ++number) {
        if (number != SIGKILL && number != SIGSTOP)
            sigaction(number, &action, nullptr);
    }
    put("ready\n");
    // No SA_RESTART: each signal ends a read, and the loop reads on.
    for (;;) {
        char byte;
        ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got == 0 || (got < 0 && errno != EINTR))
            return 0;
        if (got == 1)
            put("read\n");
    }
}
