#pragma once

#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Runs the lines of one batch file the way the platform's command
// interpreter does for the commands our batch files use: a drive change
// ("D:"), cd, copy, ren, del, start, cls, exit, program lines and a quoted
// document alone (opened through [Associations] of orvalle.ini). A line it
// cannot do gives one error line on stderr, and the next line follows.
//
// It keeps a current drive and a current folder per drive, changed only by
// the batch's own lines, and starts in the caller's working directory (as the
// platform's interpreter does; several of our batches change the folder
// without naming a drive). Relative paths resolve against them.
//
// A program line is waited for only when a later line has work to do (not
// just cls or exit), so that the order of the lines holds; otherwise the
// program is left running and the interpreter ends (the emulator of a
// launch outlives it). A caller that acts on the outcome has every program
// line waited for. "start" never waits.
// Characters such as & | < > % are plain text: there are no operators.
//
// A program line naming a batch file hands control to it in this same
// interpreter, and the rest of the first file is not run; "start x.bat" runs
// it in an interpreter of its own. Both are bounded, so that a batch file
// naming itself ends.
class BatchInterpreter {
public:
    // Hand-overs from one batch file to the next in one interpreter.
    static constexpr int MaxHandOvers = 64;
    // Interpreters started one from another, the first one included; the
    // count travels in the environment (ORVALLE_CMD_DEPTH).
    static constexpr int MaxNesting = 8;

    // startFolder: the Windows folder to begin in ("D:\Atari"); nesting:
    // this interpreter's place among those started one from another (1 for
    // one started by the program).
    explicit BatchInterpreter(const QString& startFolder, int nesting = 1);

    // Given a message for the user besides the error line, where the
    // platform shows one: a document with no program to open it, or whose
    // program cannot be started, and a file that is not there, named by
    // "start" or by a full path on a line of its own (as a document or as
    // the program of a program line).
    std::function<void(const QString&)> tellUser;

    // Every program line is waited for, the last one too.
    bool waitForEachProgram = false;

    // Whether every line run so far did its work and every program waited
    // for ended with exit code 0.
    bool complete() const { return complete_; }
    // Whether a program waited for was ended by a signal (killed, or a crash).
    bool programKilled() const { return programKilled_; }

    // Runs the batch file's lines, and those of each batch file it hands
    // over to; the Windows names are used in the log only.
    void run(const QStringList& lines, const QString& batchName);

    QString currentFolder() const;

    // A batch file is a few lines; one larger than this is refused rather
    // than read into memory whole (a link to /dev/zero is refused anyway).
    static constexpr qint64 MaxBatchBytes = qint64(1) << 20;

    // A batch file's lines (CR LF or LF), read through PlainFile; nothing
    // when it cannot be read, with *whyNot saying why (empty when it is not
    // there).
    static std::optional<QStringList> readLines(const QString& hostPath, QString* whyNot = nullptr);

    // The error line for a batch file that was not read.
    static QString unreadMessage(const QString& batchName, const QString& whyNot);

    // The error line for an interpreter that would be one too many.
    static QString tooDeepMessage(const QString& batchName);

private:
    enum class Flow { Next, Exit, HandOver };
    // Where a command line comes from: a line of its own, which may hand
    // over to a batch file, or "start", which shows the user any file it
    // could not find, named by a full path or not.
    enum class Origin { Line, Start };
    struct HandOver {
        QString hostPath;
        QString windowsName;
    };

    Flow runFile(const QStringList& lines, const QString& batchName);
    Flow runLine(const QString& line, bool laterWork);
    void changeDrive(QChar letter);
    void changeFolder(const QString& argument);
    void copy(const QString& arguments);
    void rename(const QString& arguments);
    void remove(const QString& arguments);
    void runCommand(const QString& commandLine, bool wait, Origin origin);
    bool openDocument(const QString& windowsPath, const QStringList& arguments, bool wait);
    // Whether the program started; when it did not, the error line is given.
    bool startProcess(const QStringList& argv, bool wait);

    QString absolute(const QString& path) const;
    void fail(const QString& message);
    void note(const QString& message);

    QChar drive_;
    QMap<QChar, QString> folders_;  // per drive letter, "D:\Atari" or "D:\"
    int nesting_;
    std::optional<HandOver> handOver_;
    QString batchName_;
    int lineNumber_ = 0;
    bool complete_ = true;
    bool programKilled_ = false;
};

// Appends one line, with time and process id, to orvalle-cmd.log in the
// settings folder.
void appendCmdLog(const QString& text);
