#include "platform/posix/signals.h"

#include <cerrno>

namespace {

// Signals whose default action ends the process and which come from
// outside: the handler notes them, the wait for a key acts on them.
constexpr int ending_signals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
    SIGXFSZ, SIGPIPE,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Raised by the instruction that failed, so they cannot wait for the check
// between waits. Never blocked.
constexpr int fault_signals[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

sigset_t noted_signals;  // caught, and blocked except inside pselect
// Noted or faults, unless ignored when we started, in order.
int caught_numbers[NSIG];
int caught_count = 0;
struct sigaction noting, faulting;  // our actions
sigset_t open_mask;  // the mask while waiting or stopped: ours all open
struct sigaction found_actions[NSIG];
volatile sig_atomic_t signal_arrived[NSIG];
volatile sig_atomic_t any_signal_arrived = 0;

void note_signal(int number)
{
    signal_arrived[number] = 1;
    any_signal_arrived = 1;
}

template <typename Action>
void for_each_caught(Action action)
{
    for (int i = 0; i < caught_count; ++i)
        action(caught_numbers[i]);
}

const struct sigaction& our_action(int number)
{
    return sigismember(&noted_signals, number) == 1 ? noting : faulting;
}

} // namespace

void take_signals(FaultAction on_fault)
{
    sigemptyset(&noted_signals);
    for (int number : ending_signals)
        sigaddset(&noted_signals, number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
        sigaddset(&noted_signals, number);
    for (int number : stop_signals)
        sigaddset(&noted_signals, number);
    sigaddset(&noted_signals, SIGCONT);
    sigset_t wanted = noted_signals;
    for (int number : fault_signals)
        sigaddset(&wanted, number);

    sigfillset(&noting.sa_mask);
    noting.sa_handler = note_signal;
    sigfillset(&faulting.sa_mask);
    faulting.sa_sigaction = on_fault;
    faulting.sa_flags = SA_SIGINFO;

    sigset_t found_mask;
    sigprocmask(SIG_BLOCK, &noted_signals, &found_mask);
    sigset_t ignored;
    sigemptyset(&ignored);
    bool any_ignored = false;
    for (int number = 1; number < NSIG; ++number) {
        if (sigismember(&wanted, number) != 1)
            continue;
        sigaction(number, &our_action(number), &found_actions[number]);
        // Ignored when we started (a background job): put back and left so,
        // which also drops it if it came in between. Rare enough for the
        // second call.
        if (found_actions[number].sa_handler == SIG_IGN) {
            sigaction(number, &found_actions[number], nullptr);
            sigdelset(&noted_signals, number);
            if (sigismember(&found_mask, number) != 1)
                sigaddset(&ignored, number);
            any_ignored = true;
        } else {
            caught_numbers[caught_count++] = number;
        }
    }
    // An ignored signal keeps the mask it was found with.
    if (any_ignored)
        sigprocmask(SIG_UNBLOCK, &ignored, nullptr);

    open_mask = found_mask;
    for_each_caught([](int number) { sigdelset(&open_mask, number); });
}

// Ours: noted signals wait for the check between waits.
void catch_signals()
{
    sigprocmask(SIG_BLOCK, &noted_signals, nullptr);
    for_each_caught([](int number) { sigaction(number, &our_action(number), nullptr); });
}

// While stopped or waiting to be foregrounded the terminal is not ours, and
// every signal acts as it did before we started: one that ends us does so
// as soon as we are continued (kill and timeout send SIGCONT after it),
// with no handler of ours that would only stop us again. One raised after
// this acts at once, as it would have without us, whether it stops or ends.
void release_signals()
{
    for_each_caught([](int number) { sigaction(number, &found_actions[number], nullptr); });
    sigprocmask(SIG_SETMASK, &open_mask, nullptr);
}

const sigset_t& signal_wait_mask()
{
    return open_mask;
}

void take_pending_signals()
{
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, &open_mask, &blocked);
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
}

bool await_signal(int number, const timespec& limit)
{
    if (sigismember(&noted_signals, number) != 1)
        return false;
    if (signal_arrived[number])
        return true;
    sigset_t awaited;
    sigemptyset(&awaited);
    sigaddset(&awaited, number);
    // Blocked outside the wait for a byte, so it waits here for us.
    int got;
    do
        got = sigtimedwait(&awaited, nullptr, &limit);
    while (got < 0 && errno == EINTR);
    if (got != number)
        return false;
    note_signal(number);
    return true;
}

bool take_any_signal()
{
    bool const got = any_signal_arrived;
    any_signal_arrived = 0;
    return got;
}

bool take_signal(int number)
{
    bool const got = signal_arrived[number];
    signal_arrived[number] = 0;
    return got;
}
