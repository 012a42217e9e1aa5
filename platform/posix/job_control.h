// Job control while PICKONE waits at a terminal: the one place that gives
// the terminal and the signals back and takes them again. Handlers only note
// what came; between waits it is acted on here as the signal itself would
// have acted without us (end, stop, or go on), with the terminal as found.
#pragma once

// Catches the signals and takes the terminal, first waiting, stopped,
// until a shell brings us to the foreground; the terminal is put back at
// exit.
void take_terminal_for_keys();
// Acts on the signals that came since the last call: dies by one that ends
// us, stops for one that stops us. True when any came and we are still
// here, which may have had the terminal taken again.
bool act_on_signals();
// Waits, stopped, until in the foreground, then takes the terminal.
void take_terminal_in_front();
// A background group that no shell can resume: no key can come.
bool terminal_lost();
// The terminal's other end has gone. Dies by the hang-up's SIGHUP where it
// comes, and by any signal that came before; returns when none did.
void act_on_terminal_end();
