// The signals PICKONE catches while it waits at a terminal: their actions,
// and which of them came. Those that would end or stop it are only noted
// here, to be acted on between waits; a fault cannot wait, and gets the
// action it is given. A signal ignored when the program started stays
// ignored.
#pragma once

#include <csignal>
#include <ctime>

// Signals that stop us, from the keyboard (Ctrl-Z) or sent from outside:
// the terminal goes back first, and is taken again once we are continued.
constexpr int stop_signals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

using FaultAction = void (*)(int number, siginfo_t* info, void* context);

// Catches them for the first time, faults with on_fault: each call that
// sets our action gives back the one found, so that release_signals can put
// it back.
void take_signals(FaultAction on_fault);
// Catches them again, after release_signals.
void catch_signals();
// Every signal acts as it did before we started, and none of ours is
// blocked. Safe in a handler.
void release_signals();

// The mask while waiting for a byte: ours all open.
const sigset_t& signal_wait_mask();

// Lets the signals that came while ours were blocked reach their handlers.
void take_pending_signals();
// Waits for number, one of ours, until it comes or limit runs out: true
// when it came, and it is then noted. False at once for one we leave
// ignored.
bool await_signal(int number, const timespec& limit);

// Whether any signal arrived since the last call.
bool take_any_signal();
// Whether number arrived since it was last asked.
bool take_signal(int number);
