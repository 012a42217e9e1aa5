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
// for this long after this process heard its own break.
constexpr ULONGLONG longest_unseen_wait_ms = 1000;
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
    DWORD ids[most_console_processes];
    DWORD const count = GetConsoleProcessList(ids, most_console_processes);
    for (DWORD i = 0; i < count && i < most_console_processes; ++i) {
        if (ids[i] == process_id)
            return true;
    }
    return false;
}

// The parent's threads, as the system has them now.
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

void read_threads(DWORD process_id, Threads& threads)
{
    threads.count = 0;
    HANDLE const snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 thread;
    thread.dwSize = sizeof thread;
    for (BOOL more = Thread32First(snapshot, &thread); more; more = Thread32Next(snapshot, &thread)) {
        if (thread.th32OwnerProcessID == process_id && threads.count < most_parent_threads)
            threads.ids[threads.count++] = thread.th32ThreadID;
    }
    CloseHandle(snapshot);
}

DWORD time_left(ULONGLONG deadline)
{
    ULONGLONG const now = GetTickCount64();
    return now < deadline ? static_cast<DWORD>(deadline - now) : 0;
}

Threads threads_before, threads_now;

// Until the parent has ended or a thread it did not have before the break
// has come and gone; between two looks for that thread, a millisecond's wait
// for its end.
void wait_until_heard(DWORD parent, HANDLE process, ULONGLONG deadline, ULONGLONG unseen_deadline)
{
    constexpr DWORD between_looks_ms = 1;
    for (DWORD wait = 0; time_left(unseen_deadline) > 0; wait = between_looks_ms) {
        if (WaitForSingleObject(process, wait) != WAIT_TIMEOUT)
            return;
        read_threads(parent, threads_now);
        for (DWORD i = 0; i < threads_now.count; ++i) {
            DWORD const id = threads_now.ids[i];
            if (threads_before.holds(id))
                continue;
            HANDLE const thread = OpenThread(SYNCHRONIZE, FALSE, id);
            if (thread == nullptr)
                return;  // gone already
            HANDLE const either[2] = {thread, process};
            WaitForMultipleObjects(2, either, FALSE, time_left(deadline));
            CloseHandle(thread);
            return;
        }
    }
}

} // namespace

void break_console()
{
    DWORD const parent = parent_id();
    HANDLE const process = parent != 0 && on_this_console(parent) ? OpenProcess(SYNCHRONIZE, FALSE, parent)
                                                                 : nullptr;
    if (process != nullptr)
        read_threads(parent, threads_before);
    own_break_heard = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(hear_own_break, TRUE);
    GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    ULONGLONG const deadline = GetTickCount64() + longest_break_wait_ms;
    WaitForSingleObject(own_break_heard, time_left(deadline));
    if (process != nullptr)
        wait_until_heard(parent, process, deadline, GetTickCount64() + longest_unseen_wait_ms);
    ExitProcess(control_c_exit);
}
