#pragma once

#include <QChar>
#include <QMap>
#include <QString>
#include <QStringList>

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
// program is left running and the interpreter ends. "start" never waits.
// Characters such as & | < > % are plain text: there are no operators.
class BatchInterpreter {
public:
    // startFolder: the Windows folder to begin in ("D:\Atari").
    explicit BatchInterpreter(const QString& startFolder);

    // Runs the batch file's lines; the Windows name is used in the log only.
    void run(const QStringList& lines, const QString& batchName);

    QString currentFolder() const;

private:
    enum class Flow { Next, Exit };

    Flow runLine(const QString& line, bool laterWork);
    void changeDrive(QChar letter);
    void changeFolder(const QString& argument);
    void copy(const QString& arguments);
    void rename(const QString& arguments);
    void remove(const QString& arguments);
    void runCommand(const QString& commandLine, bool wait);
    bool openDocument(const QString& windowsPath, const QStringList& arguments, bool wait);
    void startProcess(const QStringList& argv, bool wait);

    QString absolute(const QString& path) const;
    void fail(const QString& message);
    void note(const QString& message);

    QChar drive_;
    QMap<QChar, QString> folders_;  // per drive letter, "D:\Atari" or "D:\"
    QString batchName_;
    int lineNumber_ = 0;
};

// Appends one line, with time and process id, to orvalle-cmd.log in the
// settings folder.
void appendCmdLog(const QString& text);
