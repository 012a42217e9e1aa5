#include "platform/console.h"
#include "platform/posix/text.h"

int main(int argc, char** argv, char** environment)
{
    learn_console_text(environment);
    return program_main(argc, argv);
}
