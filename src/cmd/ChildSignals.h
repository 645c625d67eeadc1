#pragma once

#include <functional>

class QProcess;

// A program of ours that runs another one as its child (atari800, arc)
// makes the child end with it:
// - the signals that would end us (TERM, INT, HUP) are noted and passed on
//   to the child, followed by KILL when it is still there two seconds later
//   (atari800 does not react to TERM in some of its menus);
// - killed outright, we cannot pass anything on: the kernel then sends the
//   child KILL.
namespace ChildSignals {

// From now on TERM, INT and HUP no longer end this process: each is noted
// and passed on to the child while there is one.
void catchEndings();

// The last ending signal that came since catchEndings(), 0 while none did.
int received();

// From now on TERM, INT and HUP end this process again, as they would have
// without catchEndings(); one that came meanwhile ends it now.
void letEndingsEnd();

// Starts child (program and arguments set) and waits until it runs; false
// when it cannot be started. inChild runs in the child just before the
// program, and may make only calls that are safe there (setrlimit ...). An
// ending signal noted before, or coming meanwhile, goes on to the child as
// soon as it runs.
bool start(QProcess& child, const std::function<void()>& inChild = {});

// The child has ended (or was never started): nothing is passed on any
// more, and its process id may be another process's from now on.
void ended();

}  // namespace ChildSignals
