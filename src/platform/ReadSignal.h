#pragma once

#include <QProcessEnvironment>

// The word an interpreter gives once it has read its batch file. Callers
// rewrite the same batch file for the next job as soon as Shell returns
// (one C:\runme.bat for every archive), while the interpreter they started
// may not have read it yet: its start takes time. So Shell hands the
// interpreter the write end of a pipe, named in its environment; the
// interpreter writes one byte into it once it has read the file, and closes
// it. A pipe that closes without the byte means the interpreter ended (or
// gave up) without reading.
namespace ReadSignal {

inline constexpr char EnvironmentVariable[] = "ORVALLE_CMD_READ_FD";

// How long Shell waits for the word: long enough for a start on a busy
// machine. Tests shorten it.
int waitMilliseconds();
void setWaitMilliseconds(int milliseconds);

enum class Outcome {
    Read,                 // the word came
    EndedWithoutReading,  // the pipe closed without it
    NoWord,               // neither happened within the wait
};

// The caller's side, for one started interpreter.
class Waiter {
public:
    Waiter();  // valid() tells whether a pipe could be made
    ~Waiter();
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    bool valid() const { return readEnd_ >= 0; }
    // Why no pipe could be made, for the user.
    const QString& failure() const { return failure_; }

    // Names the write end in the environment of the program to start and
    // lets the program inherit it.
    void addTo(QProcessEnvironment& environment);

    // Closes our copy of the write end (the program has it now), then waits
    // in short slices for the word, the pipe's end or timeoutMs, letting the
    // window repaint between slices.
    Outcome wait(int timeoutMs);

    // Whether the word has come by now, without waiting: asked once more
    // before an interpreter that said nothing is stopped.
    bool readNow();

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
    QString failure_;
};

// The interpreter's side, once it has read its batch file: writes the word,
// closes the inherited write end and takes its name out of the environment
// so that no program started later gets it.
void send();

}  // namespace ReadSignal
