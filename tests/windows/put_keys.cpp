// put_keys CASES RESULTS: for each line of CASES, puts exact key records into
// this console's input and runs pickone.exe in the same console, which reads
// them as if typed; writes pickone's exit status, or "hung", as one line of
// RESULTS. One Wine start runs every case.
//
// A line of CASES: code page, answer list, then the records, blank-separated.
//   code page  console input and output code page for the run (437, 65001...)
//   list       "*" for every code 1..255 (each as code page 437 shows it), so
//              the status is the first byte the keys give; or UTF-16 units
//              in hex, comma-separated
//   records    k:DOWN:VK:SCAN:CHAR:STATE (hex), a key event;
//              f, a focus event, which is no key
// A status of 126 ('~', in every list) means the case's records gave no key:
// the tilde typed after them answered instead.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr int most_records = 64;
constexpr int most_list_units = 600;
constexpr DWORD pickone_time_limit_ms = 10000;
constexpr wchar_t tilde = L'~';

BOOL WINAPI keep_running(DWORD)
{
    // A Ctrl-C record makes pickone break every process on the console.
    return TRUE;
}

INPUT_RECORD key_record(bool down, WORD virtual_key, WORD scan, wchar_t character, DWORD state)
{
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
    record.Event.KeyEvent.wVirtualScanCode = scan;
    record.Event.KeyEvent.uChar.UnicodeChar = character;
    record.Event.KeyEvent.dwControlKeyState = state;
    return record;
}

bool parse_record(const char* word, INPUT_RECORD& record)
{
    if (std::strcmp(word, "f") == 0) {
        record = INPUT_RECORD{};
        record.EventType = FOCUS_EVENT;
        record.Event.FocusEvent.bSetFocus = TRUE;
        return true;
    }
    unsigned long fields[5];
    if (std::sscanf(word, "k:%lx:%lx:%lx:%lx:%lx", &fields[0], &fields[1], &fields[2], &fields[3],
                    &fields[4]) != 5)
        return false;
    record = key_record(fields[0] != 0, static_cast<WORD>(fields[1]), static_cast<WORD>(fields[2]),
                        static_cast<wchar_t>(fields[3]), fields[4]);
    return true;
}

// The answer list as UTF-16, ending with the tilde that tells "no key".
int parse_list(const char* word, wchar_t* units)
{
    int count = 0;
    if (std::strcmp(word, "*") == 0) {
        char codes[255];
        for (int code = 1; code <= 255; ++code)
            codes[code - 1] = static_cast<char>(code);
        count = MultiByteToWideChar(437, 0, codes, sizeof codes, units, most_list_units);
    } else {
        for (const char* p = word; *p != '\0' && count < most_list_units - 1;) {
            char* end;
            unsigned long const unit = std::strtoul(p, &end, 16);
            if (end == p)
                return 0;
            units[count++] = static_cast<wchar_t>(unit);
            p = *end == ',' ? end + 1 : end;
        }
    }
    units[count++] = tilde;
    return count;
}

// "pickone.exe" and the list as one argument, quoted so that pickone's split
// gives it back unchanged.
void command_line(const wchar_t* units, int count, wchar_t* line)
{
    const wchar_t* const program = L"pickone.exe \"";
    std::size_t used = std::wcslen(program);
    std::wmemcpy(line, program, used);
    int backslashes = 0;
    for (int i = 0; i < count; ++i) {
        if (units[i] == L'\\') {
            ++backslashes;
            continue;
        }
        for (int b = 0; b < (units[i] == L'"' ? 2 * backslashes + 1 : backslashes); ++b)
            line[used++] = L'\\';
        line[used++] = units[i];
        backslashes = 0;
    }
    for (int b = 0; b < 2 * backslashes; ++b)
        line[used++] = L'\\';
    line[used++] = L'"';
    line[used] = L'\0';
}

// Runs pickone.exe in this console; its exit status, or -1 when it did not end.
long long run_pickone(wchar_t* line)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -2;
    long long status = -1;
    if (WaitForSingleObject(process.hProcess, pickone_time_limit_ms) == WAIT_OBJECT_0) {
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        status = code;
    } else {
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

bool run_case(char* text, HANDLE input, FILE* results)
{
    char* const code_page_word = std::strtok(text, " \r\n");
    char* const list_word = std::strtok(nullptr, " \r\n");
    if (code_page_word == nullptr || list_word == nullptr)
        return false;
    static wchar_t units[most_list_units + 1];
    int const count = parse_list(list_word, units);
    INPUT_RECORD records[most_records + 2];
    int records_used = 0;
    while (char* word = std::strtok(nullptr, " \r\n")) {
        if (records_used == most_records || !parse_record(word, records[records_used++]))
            return false;
    }
    records[records_used++] = key_record(true, VK_OEM_3, 0x29, tilde, SHIFT_PRESSED);
    records[records_used++] = key_record(false, VK_OEM_3, 0x29, tilde, SHIFT_PRESSED);

    UINT const code_page = static_cast<UINT>(std::strtoul(code_page_word, nullptr, 10));
    SetConsoleCP(code_page);
    SetConsoleOutputCP(code_page);
    // Nothing of the case before may be read in this one.
    FlushConsoleInputBuffer(input);
    DWORD written = 0;
    if (!WriteConsoleInputW(input, records, static_cast<DWORD>(records_used), &written) ||
        written != static_cast<DWORD>(records_used))
        return false;
    static wchar_t line[3 * most_list_units + 32];
    command_line(units, count, line);
    long long const status = run_pickone(line);
    if (status == -1)
        std::fprintf(results, "hung\n");
    else
        std::fprintf(results, "%lld\n", status);
    std::fflush(results);
    return status != -2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: put_keys CASES RESULTS\n");
        return 2;
    }
    FILE* const cases = std::fopen(argv[1], "r");
    FILE* const results = std::fopen(argv[2], "w");
    if (cases == nullptr || results == nullptr) {
        std::fprintf(stderr, "put_keys: cannot open the files\n");
        return 2;
    }
    SetConsoleCtrlHandler(keep_running, TRUE);
    HANDLE const input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    UINT const input_code_page = GetConsoleCP();
    UINT const output_code_page = GetConsoleOutputCP();
    static char text[16384];
    int number = 0;
    int status = 0;
    while (std::fgets(text, sizeof text, cases) != nullptr) {
        ++number;
        if (!run_case(text, input, results)) {
            std::fprintf(results, "case %d cannot be run\n", number);
            status = 1;
            break;
        }
    }
    SetConsoleCP(input_code_page);
    SetConsoleOutputCP(output_code_page);
    std::fclose(results);
    return status;
}
