#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/RuntimeError.h"

namespace ReadSignal {
class Waiter;
}

// Starting programs from Windows-form command lines. Programs are found
// through [Programs] of orvalle.ini, the drive map and the PATH; batch files
// go to our own interpreter, orvalle-cmd. No shell is ever involved: the host
// program gets an argument vector.

// Window styles of a program start. On X11 they are only passed on as a hint
// (ORVALLE_WINDOW_STYLE in the started program's environment).
namespace WindowStyle {
constexpr int Hide = 0;
constexpr int MinimizedFocus = 2;
constexpr int MinimizedNoFocus = 6;
}  // namespace WindowStyle

namespace ShellCommand {

// Splits argument text the Windows way: blanks and tabs separate arguments,
// double quotes group and are dropped, a quoted piece belongs to one argument
// whatever it holds ("a;b & c" stays one). Backslashes are plain characters.
QStringList splitArguments(const QString& text);

// The program part of a command line and the text after it. A quoted program
// is taken whole. Otherwise the text up to each blank in turn is offered to
// isProgram, and the first it accepts is the program (so a blank in a folder
// name works); when none is accepted, found is false and program holds the
// first word.
struct ProgramSplit {
    QString program;
    QString arguments;
    bool found = false;
};
ProgramSplit splitProgram(const QString& commandLine, const std::function<bool(const QString&)>& isProgram);

// A Windows path made absolute: "X:\..." stays, "X:rest" and "rest" are taken
// below currentFolder (a Windows folder such as "D:\Atari"), "\rest" on the
// drive of currentFolder.
QString absoluteWindowsPath(const QString& path, const QString& currentFolder);

// Host form of one argument: a full Windows path ("X:\...") becomes its host
// path, also after the first "=" ("/convert=D:\x.jpg"); all else is unchanged.
QString hostArgument(const QString& argument);

// The line of [Programs] in orvalle.ini that maps a Windows program name or
// path, as written: by the text itself first, then by its file name (".exe"
// optional).
struct ProgramsLine {
    QString key;
    QString value;
};
std::optional<ProgramsLine> programsLine(const QString& windowsProgram);

// The host command (program and its fixed leading arguments) for a Windows
// program name or path, or empty when there is none:
// [Programs] by the text as written, then by its file name (".exe" optional);
// a ".bat" file that exists goes to the interpreter; otherwise, for a name
// without extension or with ".exe"/".com", an executable host file through
// the drive map (relative to currentFolder), and for a bare name the PATH.
// Documents (any other extension) are never programs.
QStringList resolveProgram(const QString& windowsProgram, const QString& currentFolder);

// The host path of the batch file a Windows program text names: it ends in
// ".bat", [Programs] does not map it and the file exists; otherwise empty.
QString batchFile(const QString& windowsProgram, const QString& currentFolder);

// Host argument vector of a whole command line; RuntimeError 53 "File not
// found" when its program cannot be found. *isBatch tells whether it runs a
// batch file through the interpreter.
QStringList hostCommand(const QString& commandLine, const QString& currentFolder, bool* isBatch = nullptr);

// The interpreter for batch files: $ORVALLE_CMD, else [Programs] orvalle-cmd,
// else orvalle-cmd next to the running executable, else on the PATH. origin
// says which, as a sentence for the user (with the line of orvalle.ini).
struct Interpreter {
    QString program;
    QString origin;
};
Interpreter interpreter();
QString interpreterPath();  // interpreter().program

// Why a program (a name looked up on the PATH, or a path) does not start
// here: not on the PATH, no such file, or not a program that can be run.
QString whyNotStarted(const QString& program);

// The host program for a Windows program that the platform brings along,
// used when [Programs] names none: the converter for i_view32.exe, the ARC
// extractor for arcx; empty for any other name.
QString companionProgram(const QString& windowsProgram);

// One of our own programs: beside the running executable, else on the PATH
// (the bare name when it is on neither).
QString ownProgram(const QString& name);

// Starts argv without waiting, in hostWorkingDirectory (the process's own
// when empty); returns the process id. RuntimeError 53 when it cannot start.
qint64 startDetached(const QStringList& argv, int windowStyle,
                     const QString& hostWorkingDirectory = QString());

// Starts the interpreter on a batch file (argv from hostCommand; batchName
// is the file as the user knows it) and waits, ReadSignal::waitMilliseconds
// at most, until it has read the file, so that the caller may rewrite the
// file at once. BatchNotRun otherwise. The caller may go on to wait on its
// waiter for the end of the run when the waiter asks for it.
qint64 startBatch(const QStringList& argv, int windowStyle, const QString& batchName,
                  ReadSignal::Waiter& readSignal);

// Shell for a command line that runs a batch file, with the caller's waiter;
// BatchNotRun when the line names no batch file that the interpreter runs.
qint64 shellBatch(const QString& commandLine, int windowStyle, ReadSignal::Waiter& readSignal);

// Whether a program started by startDetached is still running.
bool isRunning(qint64 pid);

}  // namespace ShellCommand

// The interpreter did not run a batch file: it could not be started, it
// ended without reading the file, or it did not read it within the wait. In
// the last case it is stopped: having read nothing it has done nothing, and
// it must never read the file after the caller has written it anew. The
// message names the batch file, the interpreter and where it is set.
class BatchNotRun : public RuntimeError {
public:
    explicit BatchNotRun(const QString& description) : RuntimeError(ErrorNumber::FileNotFound, description) {}
};

// Starts the program of a Windows command line and never waits for it; a
// batch file is waited for only until its interpreter has read it, holding
// the StartLock meanwhile. Returns its task id (the process id). RuntimeError
// 53 "File not found" when the program cannot be found or started;
// BatchNotRun when the interpreter did not read the batch file.
qint64 Shell(const QString& commandLine, int windowStyle = WindowStyle::MinimizedFocus);
