// PICKONE: waits silently for one of the keys listed on the command line and
// ends with that key's byte as the exit status.

#include "platform/console.h"

#include <cstddef>

namespace {

constexpr int usage_status = 255;
// Input that ends before an answer must not look like any listed key
// a caller is likely to test for, and must never leave us spinning.
constexpr int no_answer_status = 255;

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

// The keys of a list, one by one, as the keyboard gives them.
class ListedKeys {
public:
    explicit ListedKeys(const char* list) : list_(list) {}

    // False at the end of the list.
    bool next(int& key)
    {
        std::size_t const length = console_text_key(list_ + offset_, key);
        offset_ += length;
        return length != 0;
    }

    std::size_t offset() const { return offset_; }

private:
    const char* list_;
    std::size_t offset_ = 0;
};

constexpr std::size_t whole_list = ~std::size_t{0};

// 1-based position of key in answers (up to the byte offset end), or 0 when
// it is not listed.
std::size_t find_answer(int key, const char* answers, std::size_t end = whole_list)
{
    ListedKeys list(answers);
    int listed;
    for (std::size_t position = 1; list.offset() < end && list.next(listed); ++position) {
        if (listed == key)
            return position;
    }
    return 0;
}

// A byte answers with itself. A character key has no byte, so it answers
// with the last byte of its UTF-8 form (0x80 + its low 6 bits); where a
// listed byte or an earlier character has that status, with the next one
// up that is free, so that the answers keep statuses of their own.
int answer_status(int key, const char* answers)
{
    // Only a console that converts text gives character keys.
    if (!console_converts_text() || key < first_character_key)
        return key;
    constexpr int statuses = 256;
    bool taken[statuses] = {};
    taken[0] = taken[no_answer_status] = true;
    ListedKeys bytes(answers);
    int listed;
    while (bytes.next(listed)) {
        if (listed < first_character_key)
            taken[listed] = true;
    }
    int status = 0;
    ListedKeys characters(answers);
    for (std::size_t offset = 0; characters.next(listed); offset = characters.offset()) {
        // Bytes have theirs; a repeat keeps its first one.
        if (listed < first_character_key || find_answer(listed, answers, offset) != 0)
            continue;
        status = 0x80 | (listed & 0x3F);
        for (int tries = 0; taken[status] && tries < statuses; ++tries)
            status = (status + 1) % statuses;
        taken[status] = true;
        if (listed == key)
            break;
    }
    return status;
}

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
    for (;;) {
        int const key = console_read_key();
        if (key == end_of_input)
            return no_answer_status;
        if (find_answer(key, answers) != 0)
            return answer_status(key, answers);
    }
}
