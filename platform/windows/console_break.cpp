// Ctrl-C as the system's break, raised by PICKONE when the console gives it
// as a key (processed input off). Every process on the console hears a break
// on a thread the system starts in it for that, each in its own time. The
// one that started PICKONE (cmd.exe) waits for PICKONE to end: should it wake
// before its own break thread has run, it goes on with the batch file. So
// PICKONE ends only once that process has heard the break: the break has
// ended it, or its break thread has come and gone. PICKONE's end wakes no
// other process, so no other one is waited for.

#include "platform/windows/console_break.h"

#include <windows.h>
#include <tlhelp32.h>

namespace {

// What Windows reports for a program ended by Ctrl-C.
constexpr UINT control_c_exit = 0xC000013A;
// Only for a parent the break never reaches (one stopped in a debugger).
constexpr ULONGLONG longest_break_wait_ms = 10000;
// A break thread that comes and goes between two looks is not seen: a parent
// that outlives the break, and whose break thread was never seen, is waited
// for this long after the break was raised.
constexpr ULONGLONG longest_unseen_wait_ms = 3000;
constexpr DWORD most_console_processes = 64;
constexpr DWORD most_parent_threads = 256;

HANDLE own_break_heard = nullptr;

BOOL WINAPI hear_own_break(DWORD)
{
    SetEvent(own_break_heard);
    return TRUE;  // the process ends below, with the break's status
}

DWORD parent_id()
{
    HANDLE const snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    DWORD const self = GetCurrentProcessId();
    DWORD parent = 0;
    PROCESSENTRY32W process;
    process.dwSize = sizeof process;
    for (BOOL more = Process32FirstW(snapshot, &process); more; more = Process32NextW(snapshot, &process)) {
        if (process.th32ProcessID == self)
            parent = process.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return parent;
}

bool on_this_console(DWORD process_id)
{
    DWORD ids[most_console_processes] = {};
    DWORD const count = GetConsoleProcessList(ids, most_console_processes);
    // More than the list holds: it was left empty, so the parent may be there.
    if (count > most_console_processes)
        return true;
    for (DWORD i = 0; i < count; ++i) {
        if (ids[i] == process_id)
            return true;
    }
    return false;
}

// NtGetNextThread hands out each of a process's threads in turn, ready to
// wait on, far faster than a snapshot of the whole system: a break thread
// that lives a moment is seen.
using NextThread = LONG(NTAPI*)(HANDLE process, HANDLE thread, ACCESS_MASK access, ULONG attributes,
                                ULONG flags, HANDLE* next);
constexpr ACCESS_MASK thread_access = SYNCHRONIZE | THREAD_QUERY_LIMITED_INFORMATION;

NextThread find_next_thread()
{
    HMODULE const ntdll = GetModuleHandleW(L"ntdll.dll");
    FARPROC const found = ntdll != nullptr ? GetProcAddress(ntdll, "NtGetNextThread") : nullptr;
    return reinterpret_cast<NextThread>(reinterpret_cast<void (*)()>(found));
}

// The parent's threads before the break.
struct Threads {
    DWORD ids[most_parent_threads];
    DWORD count;

    bool holds(DWORD id) const
    {
        for (DWORD i = 0; i < count; ++i) {
            if (ids[i] == id)
                return true;
        }
        return false;
    }
};

// Calls take(thread) with each of the process's threads until it says stop.
template <typename Take>
void each_thread(NextThread next_thread, HANDLE process, Take take)
{
    HANDLE thread = nullptr;
    for (HANDLE next; next_thread(process, thread, thread_access, 0, 0, &next) == 0; thread = next) {
        if (thread != nullptr)
            CloseHandle(thread);
        if (!take(next)) {
            CloseHandle(next);
            return;
        }
    }
    if (thread != nullptr)
        CloseHandle(thread);
}

DWORD time_left(ULONGLONG deadline)
{
    ULONGLONG const now = GetTickCount64();
    return now < deadline ? static_cast<DWORD>(deadline - now) : 0;
}

Threads threads_before;

// Until the parent has ended or a thread it did not have before the break
// has come and gone.
void wait_until_heard(NextThread next_thread, HANDLE process, ULONGLONG deadline, ULONGLONG unseen_deadline)
{
    bool heard = false;
    while (!heard && time_left(unseen_deadline) > 0 && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        each_thread(next_thread, process, [&](HANDLE thread) {
            if (threads_before.holds(GetThreadId(thread)))
                return true;
            HANDLE const either[2] = {thread, process};
            WaitForMultipleObjects(2, either, FALSE, time_left(deadline));
            heard = true;
            return false;
        });
        Sleep(0);
    }
}

} // namespace

void break_console()
{
    DWORD const parent = parent_id();
    NextThread const next_thread = find_next_thread();
    HANDLE process = parent != 0 && next_thread != nullptr && on_this_console(parent)
                         ? OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, parent)
                         : nullptr;
    bool all_known = true;
    if (process != nullptr) {
        each_thread(next_thread, process, [&](HANDLE thread) {
            all_known = threads_before.count < most_parent_threads;
            if (all_known)
                threads_before.ids[threads_before.count++] = GetThreadId(thread);
            return all_known;
        });
    }
    // Too many threads to tell the break's from the others: not watched.
    if (!all_known)
        process = nullptr;
    own_break_heard = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(hear_own_break, TRUE);
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
        ExitProcess(control_c_exit);  // no break went round: none to wait for
    ULONGLONG const now = GetTickCount64();
    ULONGLONG const deadline = now + longest_break_wait_ms;
    // The parent is watched from the start: its break thread may come and go
    // before this process hears its own.
    if (process != nullptr)
        wait_until_heard(next_thread, process, deadline, now + longest_unseen_wait_ms);
    WaitForSingleObject(own_break_heard, time_left(deadline));
    ExitProcess(control_c_exit);
}
