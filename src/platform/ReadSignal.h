#pragma once

#include <QProcessEnvironment>

// The word an interpreter gives once it has read its batch file. Callers
// rewrite the same batch file for the next job as soon as Shell returns
// (one C:\runme.bat for every archive), while the interpreter they started
// may not have read it yet: its start takes time. So Shell hands the
// interpreter the write end of a pipe, named in its environment, and waits
// until the interpreter closes it after reading. When the interpreter ends
// or dies first, the pipe closes with it, and the wait ends too.
namespace ReadSignal {

inline constexpr char EnvironmentVariable[] = "ORVALLE_CMD_READ_FD";

// Long enough for a start on a busy machine; an interpreter that hangs
// before reading does not hold the caller for longer.
inline constexpr int WaitMilliseconds = 5000;

// The caller's side, for one started interpreter.
class Waiter {
public:
    Waiter();  // without a pipe (none could be made), wait() returns at once
    ~Waiter();
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    // Names the write end in the environment of the program to start and
    // lets the program inherit it.
    void addTo(QProcessEnvironment& environment);

    // Closes our copy of the write end (the program has it now), then waits
    // until the program has closed its copy, or timeoutMs have passed.
    // True when the signal came or the program ended.
    bool wait(int timeoutMs = WaitMilliseconds);

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

// The interpreter's side: closes the inherited write end, once, and takes
// its name out of the environment so that no program started later gets it.
void send();

}  // namespace ReadSignal
