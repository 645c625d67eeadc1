#pragma once

#include <QProcessEnvironment>
#include <optional>

// The word an interpreter gives once it has read its batch file. Callers
// rewrite the same batch file for the next job as soon as Shell returns
// (one C:\runme.bat for every archive), while the interpreter they started
// may not have read it yet: its start takes time. So Shell hands the
// interpreter the write end of a pipe, named in its environment; the
// interpreter writes one byte into it once it has read the file, and closes
// it. A pipe that closes without the byte means the interpreter ended (or
// gave up) without reading.
//
// A caller that acts on how the run ended (deleting an archive once it is
// unpacked) asks for its end as well: the interpreter then keeps the pipe,
// waits for every program it starts from a line, and writes a second word
// before it ends, telling whether every line ran and every program ended
// with exit code 0, and if not, whether a program was killed by a signal.
// A pipe that closes without that word means the interpreter was ended
// from outside before its run was over.
namespace ReadSignal {

inline constexpr char EnvironmentVariable[] = "ORVALLE_CMD_READ_FD";
// Set to 1 beside the pipe's name by a caller that asks for the end.
inline constexpr char EndVariable[] = "ORVALLE_CMD_REPORT_END";

// How long Shell waits for the word: long enough for a start on a busy
// machine. Tests shorten it.
int waitMilliseconds();
void setWaitMilliseconds(int milliseconds);

enum class Outcome {
    Read,                 // the word came
    EndedWithoutReading,  // the pipe closed without it
    NoWord,               // neither happened within the wait
};

enum class RunEnd {
    Complete,    // every line ran, every program ended with exit code 0
    Incomplete,  // a line failed or a program ended with another exit code
    Killed,      // a program it waited for was ended by a signal
    CutShort,    // the interpreter ended without saying (killed, say)
};

// The caller's side, for one started interpreter.
class Waiter {
public:
    enum class Asks { ReadOnly, End };

    explicit Waiter(Asks asks = Asks::ReadOnly);  // valid() tells whether a pipe could be made
    ~Waiter();
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

    bool valid() const { return readEnd_ >= 0; }
    // Why no pipe could be made, for the user.
    const QString& failure() const { return failure_; }

    // Names the write end in the environment of the program to start (and
    // asks for the end when this waiter does) and lets the program inherit it.
    void addTo(QProcessEnvironment& environment);

    // Closes our copy of the write end (the program has it now), then waits
    // in short slices for the word, the pipe's end or timeoutMs, letting the
    // window repaint between slices.
    Outcome wait(int timeoutMs);

    // Whether the word has come by now, without waiting: asked once more
    // before an interpreter that said nothing is stopped.
    bool readNow();

    // After the read word: waits, letting the window repaint, for as long as
    // the run takes, and tells how it ended.
    RunEnd waitForEnd();

private:
    static constexpr int PipeClosed = -1;
    static constexpr int NothingYet = -2;
    // The next byte within timeoutMs (none: no bound), PipeClosed or NothingYet.
    int nextByte(std::optional<int> timeoutMs);

    Asks asks_;
    int readEnd_ = -1;
    int writeEnd_ = -1;
    QString failure_;
};

// The interpreter's side. It takes the pipe named in its environment, when
// that is a pipe, makes it close-on-exec and takes the names out of the
// environment, so that no program it starts gets the pipe: the caller's wait
// ends when the interpreter ends, not when the last of its programs does.
class Sender {
public:
    Sender();
    ~Sender();  // closes the pipe; without the end word the run counts as cut short
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Whether the caller asked for the end of the run.
    bool endAsked() const { return endAsked_; }

    // The batch file has been read. The pipe is closed now unless the end
    // was asked for.
    void read();

    // The run is over: how it ended (not CutShort). Closes the pipe.
    void ended(RunEnd end);

private:
    void write(char word);
    void close();

    int fd_ = -1;
    bool endAsked_ = false;
};

}  // namespace ReadSignal
