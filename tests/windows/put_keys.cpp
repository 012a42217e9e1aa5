// put_keys CASES RESULTS: for each line of CASES, puts exact key records into
// this console's input and runs pickone.exe in the same console, which reads
// them as if typed; writes pickone's exit status, or "hung", as one line of
// RESULTS. One Wine start runs every case, however many keys each has.
//
// A line of CASES: code page, answer list, then the records, blank-separated.
//   code page  console input and output code page for the run (437, 65001...),
//              or the input's and the output's apart: 437/65001
//   list       "*" for every code 1..255 (each as code page 437 shows it), so
//              the status is the first byte the keys give, or "*-" and the
//              codes in hex to leave out; or UTF-16 units in hex; each
//              comma-separated
//   records    k:DOWN:VK:SCAN:CHAR:STATE (hex), a key event;
//              f, a focus event, which is no key;
//              <FILE, standard input redirected from FILE instead;
//              raw, processed input off for the run, so that Ctrl-C comes
//              as a key and not as the system's break;
//              vt, virtual-terminal input on for the run, as a program
//              that asked the terminal something left it: the console then
//              hands keys and replies over as their sequences' characters;
//              late, put_keys hears the break slowly: should pickone end
//              before put_keys has heard it, the line is "early";
//              @FILE, the batch file FILE run by cmd.exe with the list as
//              its argument, in place of pickone.exe
// A status of 42 ('*', in every list and the code of no key) means the
// case's records gave no key: the asterisk typed after them answered instead.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A long session: a thousand keys and more, with their modifiers.
constexpr int most_records = 8192;
constexpr int most_list_units = 600;
constexpr std::size_t most_name = 200;
constexpr DWORD pickone_time_limit_ms = 10000;
constexpr wchar_t no_key_mark = L'*';
constexpr int start_attempts = 5;

// How long a late listener takes to hear a break: far longer than pickone
// takes to end once it has heard its own, so that one ending too soon shows.
constexpr DWORD late_hearing_ms = 300;
bool hears_late = false;
HANDLE break_heard;

BOOL WINAPI keep_running(DWORD)
{
    // A Ctrl-C record makes pickone break every process on the console.
    if (hears_late)
        Sleep(late_hearing_ms);
    SetEvent(break_heard);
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

// Hex numbers separated by commas; how many were read, or -1.
int parse_numbers(const char* text, unsigned long* numbers, int room)
{
    int count = 0;
    while (*text != '\0' && count < room) {
        char* end;
        numbers[count++] = std::strtoul(text, &end, 16);
        if (end == text)
            return -1;
        text = *end == ',' ? end + 1 : end;
    }
    return count;
}

// The answer list as UTF-16, ending with the asterisk that tells "no key".
int parse_list(const char* word, wchar_t* units)
{
    static unsigned long numbers[most_list_units];
    int count = 0;
    if (word[0] == '*') {
        int const left_out = word[1] == '-' ? parse_numbers(word + 2, numbers, most_list_units) : 0;
        if (left_out < 0)
            return 0;
        char codes[255];
        int used = 0;
        for (int code = 1; code <= 255; ++code) {
            bool keep = true;
            for (int i = 0; i < left_out; ++i)
                keep = keep && numbers[i] != static_cast<unsigned long>(code);
            if (keep)
                codes[used++] = static_cast<char>(code);
        }
        count = MultiByteToWideChar(437, 0, codes, used, units, most_list_units);
    } else {
        count = parse_numbers(word, numbers, most_list_units - 1);
        for (int i = 0; i < count; ++i)
            units[i] = static_cast<wchar_t>(numbers[i]);
    }
    if (count <= 0)
        return 0;
    units[count++] = no_key_mark;
    return count;
}

// The program, pickone.exe or cmd.exe with a batch file, and the list as one
// argument, quoted so that pickone's split gives it back unchanged.
void command_line(const char* batch_file, const wchar_t* units, int count, wchar_t* line)
{
    std::size_t used = 0;
    for (const char* c = batch_file != nullptr ? "cmd.exe /c " : "pickone.exe"; *c != '\0'; ++c)
        line[used++] = static_cast<unsigned char>(*c);
    for (const char* c = batch_file != nullptr ? batch_file : ""; *c != '\0'; ++c)
        line[used++] = static_cast<unsigned char>(*c);
    line[used++] = L' ';
    line[used++] = L'"';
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

// Runs pickone.exe in this console, its input the console or stdin_file;
// its exit status, -1 when it did not end, or -2 when it could not start.
long long run_pickone(wchar_t* line, const char* stdin_file, FILE* results)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    HANDLE file = INVALID_HANDLE_VALUE;
    if (stdin_file != nullptr) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        file = CreateFileA(stdin_file, GENERIC_READ, FILE_SHARE_READ, &inherit, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return -2;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = file;
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION process{};
    // A loaded machine's Wine now and then fails a start: try again.
    bool started = false;
    for (int attempt = 0; attempt < start_attempts && !started; ++attempt) {
        started = CreateProcessW(nullptr, line, nullptr, nullptr, stdin_file != nullptr, 0, nullptr, nullptr,
                                 &startup, &process);
        if (!started) {
            std::fprintf(stderr, "put_keys: pickone.exe did not start, error %lu\n", GetLastError());
            Sleep(200);
        }
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!started) {
        std::fprintf(results, "pickone.exe did not start, error %lu\n", GetLastError());
        return -2;
    }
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
    if (count == 0)
        return false;
    static INPUT_RECORD records[most_records + 2];
    int records_used = 0;
    const char* stdin_file = nullptr;
    const char* batch_file = nullptr;
    bool raw = false;
    bool terminal_input = false;
    while (char* word = std::strtok(nullptr, " \r\n")) {
        if (word[0] == '<')
            stdin_file = word + 1;
        else if (word[0] == '@' && std::strlen(word) < most_name)
            batch_file = word + 1;
        else if (std::strcmp(word, "raw") == 0)
            raw = true;
        else if (std::strcmp(word, "vt") == 0)
            terminal_input = true;
        else if (std::strcmp(word, "late") == 0)
            hears_late = true;
        else if (records_used == most_records || !parse_record(word, records[records_used++]))
            return false;
    }
    records[records_used++] = key_record(true, VK_MULTIPLY, 0x37, no_key_mark, 0);
    records[records_used++] = key_record(false, VK_MULTIPLY, 0x37, no_key_mark, 0);

    char* end;
    UINT const input_code_page = static_cast<UINT>(std::strtoul(code_page_word, &end, 10));
    UINT const output_code_page = *end == '/' ? static_cast<UINT>(std::strtoul(end + 1, nullptr, 10))
                                              : input_code_page;
    SetConsoleCP(input_code_page);
    SetConsoleOutputCP(output_code_page);
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    DWORD run_mode = mode;
    if (raw)
        run_mode &= ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT);
    if (terminal_input)
        run_mode |= ENABLE_VIRTUAL_TERMINAL_INPUT;
    SetConsoleMode(input, run_mode);
    // Nothing of the case before may be read in this one.
    FlushConsoleInputBuffer(input);
    DWORD written = 0;
    if (!WriteConsoleInputW(input, records, static_cast<DWORD>(records_used), &written) ||
        written != static_cast<DWORD>(records_used))
        return false;
    static wchar_t line[3 * most_list_units + most_name + 32];
    command_line(batch_file, units, count, line);
    ResetEvent(break_heard);
    long long const status = run_pickone(line, stdin_file, results);
    bool const early = hears_late && WaitForSingleObject(break_heard, 0) == WAIT_TIMEOUT;
    hears_late = false;
    SetConsoleMode(input, mode);
    if (status == -1)
        std::fprintf(results, "hung\n");
    else if (early)
        std::fprintf(results, "early\n");
    else if (status >= 0)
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
    break_heard = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(keep_running, TRUE);
    HANDLE const input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    UINT const input_code_page = GetConsoleCP();
    UINT const output_code_page = GetConsoleOutputCP();
    // A record takes some 16 bytes of its line.
    static char text[16 * most_records + 4096];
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
