// PICKONE: waits silently for one of the keys listed on the command line and
// ends with that key's byte as the exit status.

#include "pickone/answers.h"
#include "platform/console.h"

namespace {

constexpr int usage_status = 255;

constexpr char usage_text[] =
    "Replycatch V1.1\n"
    "\n"
    "Usage:    PICKONE <list of valid answers>\n"
    "Example:  PICKONE YyNn\n"
    "\n"
    "Upon return from PICKONE, ERRORLEVEL can be tested in a batch file.\n"
    "ERRORLEVEL will be set to the ASCII value of the character pressed).\n"
    "\n"
    "NOTE:  Test ERRORLEVEL in descending order.  E.g.:\n"
    "\n"
    "  if ERRORLEVEL 121 goto :Y_PRESSED\n"
    "  if ERRORLEVEL 110 goto :N_PRESSED\n"
    "  if ERRORLEVEL  89 goto :Y_PRESSED\n"
    "  if ERRORLEVEL  78 goto :N_PRESSED\n";

} // namespace

extern const char program_name[] = "pickone";
extern const int cannot_run_status = usage_status;

int program_main(int argc, char** argv)
{
    if (argc < 2) {
        console_write(usage_text);
        // 255 whatever became of the screen: a caller cannot tell it apart
        // from key 255 anyway.
        console_flush();
        return usage_status;
    }
    // The argument itself is the list: no copy, so no length limit. Its keys
    // are read as the keyboard gives them, as the console shows them.
    const char* const answers = argv[1];
    auto const characters = console_character_keys();
    Answers const statuses(answers, characters);
    for (;;) {
        Read const key = console_read_key();
        if (key.ended())
            return no_answer_status;
        int const status = statuses.status(key.code());
        if (status != not_an_answer)
            return status;
    }
}
