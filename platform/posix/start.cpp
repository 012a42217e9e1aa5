#include "platform/console.h"
#include "platform/posix/output.h"
#include "platform/posix/text.h"

#include <csignal>

int main(int argc, char** argv)
{
    // A failed write must not change the status: a reader that went away
    // gives EPIPE instead of killing us.
    std::signal(SIGPIPE, SIG_IGN);
    learn_console_text();
    int const status = program_main(argc, argv);
    flush_output();
    return status;
}
