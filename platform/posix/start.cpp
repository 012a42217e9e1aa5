#include "platform/console.h"
#include "platform/posix/text.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A reader that went away must show in the status, not kill us first.
    std::signal(SIGPIPE, SIG_IGN);
    learn_console_text();
    return program_main(argc, argv);
}
