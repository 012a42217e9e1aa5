// conversion_flags CODE_PAGE...: writes, one line each, "CODE_PAGE 1" when
// the programs pass conversion flags and a replacement character for it, or
// "CODE_PAGE 0" when they pass none. Wine takes flags for every code page,
// where Windows refuses them for some, so the programs' own choice is asked.

#include "platform/windows/text.h"

#include <cstdio>
#include <cstdlib>

extern const char program_name[] = "conversion_flags";
extern const int cannot_run_status = 2;

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        auto const code_page = static_cast<UINT>(std::strtoul(argv[i], nullptr, 10));
        std::printf("%u %d\n", code_page, takes_conversion_flags(code_page) ? 1 : 0);
    }
    return 0;
}
