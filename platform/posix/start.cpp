#include "platform/console.h"
#include "platform/posix/text.h"

int main(int argc, char** argv)
{
    learn_console_text();
    return program_main(argc, argv);
}
