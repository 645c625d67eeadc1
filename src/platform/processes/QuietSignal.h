#pragma once

#include <csignal>

// A signal taken by a handler that does nothing: it no longer ends the
// process, and the system call it interrupts fails (EFBIG, EPIPE) or goes
// on. Caught rather than ignored: a caught signal goes back to its default
// in every program started from here, an ignored one would stay ignored.
namespace QuietSignal {

// previous, when given, gets the action the signal had.
void take(int signal, struct sigaction* previous = nullptr);

}  // namespace QuietSignal
