// Command lines as the test tools take them apart: a word at a time.
#pragma once

// The command line after its first word, which may be quoted.
inline wchar_t* after_word(wchar_t* line)
{
    bool quoted = false;
    for (; *line != L'\0' && (quoted || (*line != L' ' && *line != L'\t')); ++line) {
        if (*line == L'"')
            quoted = !quoted;
    }
    while (*line == L' ' || *line == L'\t')
        ++line;
    return line;
}
