#include "platform/console.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A failed write must not change the status: a reader that went away
    // gives EPIPE instead of killing us.
    std::signal(SIGPIPE, SIG_IGN);
    return program_main(argc, argv);
}
