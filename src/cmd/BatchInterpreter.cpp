/*
 * Runs batch files line by line while keeping the current drive and a current folder per drive,
 * which carry over from one handed-over file to the next. run() calls runFile() for each file, and
 * runFile() gives each line to runLine(). runLine() handles a bare drive change and the builtins
 * itself, and sends every other line to runCommand(). runCommand() either resolves a program and
 * starts it, records a hand-over to a batch file in handOver_ for run() to pick up, or opens the
 * line's path as a document through [Associations]. fail() marks the run incomplete and writes
 * stderr and the log, while note() writes the log only; both tag each entry with batchName_ and
 * lineNumber_.
 */
#include "cmd/BatchInterpreter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>
#include <cstdio>
#include <cstring>
#include <utility>

#include "cmd/AssociationHint.h"
#include "cmd/FileCommands.h"
#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/files/PlainFile.h"
#include "platform/processes/Shell.h"
#include "platform/settings/Settings.h"
#include "rules/MissingFile.h"

namespace {

// Only these words are handled in-process; a line starting with any other word goes to
// runCommand() as a program line or a document.
const QStringList kBuiltins{QStringLiteral("cd"),  QStringLiteral("copy"),  QStringLiteral("ren"),
                            QStringLiteral("del"), QStringLiteral("start"), QStringLiteral("cls"),
                            QStringLiteral("exit")};

// "cd\Atari", "cd..", "copy "a" b": the command word ends at a blank or at
// one of the characters the platform's interpreter stops it at.
bool splitBuiltin(const QString& line, QString* word, QString* rest) {
    // The command word is the leading run of ASCII letters only. For "cd\Atari", end is 2 and '\'
    // is an allowed stop, so word is "cd" and rest is "\Atari". "copy2 a" stops at '2', which is
    // not allowed, so it is not a builtin. "cdrom x" gives "cdrom", which is not in kBuiltins.
    qsizetype end = 0;
    while (end < line.size() && line.at(end).isLetter() && line.at(end).unicode() < 128) ++end;
    if (end == 0) return false;
    if (end < line.size() && !line.at(end).isSpace() && !QStringLiteral("\\./\";,=").contains(line.at(end)))
        return false;
    // Matching ignores case, so "CD.." gives "cd" with rest "..".
    const QString candidate = line.left(end).toLower();
    if (!kBuiltins.contains(candidate)) return false;
    *word = candidate;
    *rest = line.mid(end);
    return true;
}

// Lines that do nothing the following lines could depend on.
bool isIdle(const QString& line) {
    QString word, rest;
    // The caller passes trimmed lines, so a line of blanks counts as empty here and is idle.
    return line.isEmpty() || (splitBuiltin(line, &word, &rest) && word == QStringLiteral("cls"));
}

bool isExit(const QString& line) {
    QString word, rest;
    return splitBuiltin(line, &word, &rest) && word == QStringLiteral("exit");
}

// Batch files are written in the ANSI code page; text that is not valid
// UTF-8 is read as Latin-1 so that every byte keeps a character.
QString decode(const QByteArray& bytes) {
    // The decoder's error flag covers the whole conversion, so a single invalid sequence anywhere
    // sends all the bytes through Latin-1. For example, a lone 0xE9 byte becomes "é" rather than a
    // replacement character.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

int inheritedWindowStyle() {
    bool ok = false;
    // When the variable is absent or not an integer, ok stays false and 1 is used. The value is
    // only passed on to startDetached().
    const int style = qEnvironmentVariableIntValue("ORVALLE_WINDOW_STYLE", &ok);
    return ok ? style : 1;
}

}  // namespace

void appendCmdLog(const QString& text) {
    // Format: local ISO time, the pid in brackets, then the text, encoded as UTF-8 with a newline.
    const QByteArray line = QStringLiteral("%1 [%2] %3\n")
                                .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                                .arg(QCoreApplication::applicationPid())
                                .arg(text)
                                .toUtf8();
    // A plain file only, never made or opened through a link: a link at its
    // name would carry the lines wherever it points, a FIFO would hold up
    // the run. What stands there instead is said once, and nothing logged.
    const QString path = Settings::folder() + QStringLiteral("/orvalle-cmd.log");
    using namespace PlainFile;
    int error = 0;
    const int fd = open(path, {Access::Append, Links::Refuse, Missing::Make}, &error);
    if (fd < 0) {
        // A static flag, so the failure is reported at most once per process, however many lines
        // follow.
        static bool said = false;
        if (!std::exchange(said, true))
            std::fprintf(stderr, "%s\n",
                         QStringLiteral("Nothing is written to the log %1: %2.")
                             .arg(path, FileError::text(error))
                             .toLocal8Bit()
                             .constData());
        return;
    }
    // One write per line, so that interpreters running side by side do not
    // mix their lines. A line cut short (a full drive, a file-size limit) is
    // taken back while it is still the last thing in the file.
    const ssize_t written = ::write(fd, line.constData(), size_t(line.size()));
    // The line is taken back only when the file's size still equals our write position, meaning
    // nothing else was appended after our fragment. For example, if 25 bytes of a 40-byte line
    // land and the position and size are both 1025, the file is cut back to 1000.
    if (written > 0 && written < line.size()) {
        const off_t end = ::lseek(fd, 0, SEEK_CUR);
        struct stat st {};
        if (end >= written && ::fstat(fd, &st) == 0 && st.st_size == end) {
            const int ignored = ::ftruncate(fd, end - written);
            Q_UNUSED(ignored);
        }
    }
    ::close(fd);
}

// A start folder without a drive letter falls back to drive C at "C:\".
BatchInterpreter::BatchInterpreter(const QString& startFolder, int nesting) : nesting_(nesting) {
    const QString folder = ShellCommand::absoluteWindowsPath(startFolder, startFolder);
    drive_ = Drives::hasDriveLetter(folder) ? folder.at(0).toUpper() : QLatin1Char('C');
    folders_[drive_] = Drives::hasDriveLetter(folder) ? folder : QStringLiteral("C:\\");
}

QString BatchInterpreter::currentFolder() const {
    // A drive with no recorded folder reads as its root, "X:\".
    return folders_.value(drive_, QString(drive_) + QStringLiteral(":\\"));
}

std::optional<QStringList> BatchInterpreter::readLines(const QString& hostPath, QString* whyNot) {
    const auto unread = [whyNot](const QString& why) {
        if (whyNot) *whyNot = why;
        return std::nullopt;
    };
    QFile file;
    // error starts as ENOENT, so an empty hostPath reports "not there" (an empty whyNot) rather
    // than a system error text. ENOTDIR is treated as "not there" too.
    int error = ENOENT;
    if (hostPath.isEmpty() || !PlainFile::open(file, hostPath, &error))
        return unread(error == ENOENT || error == ENOTDIR ? QString() : FileError::text(error));
    // Read no further than the bound: what is larger is no batch file.
    const QByteArray bytes = file.read(MaxBatchBytes + 1);
    if (file.error() != QFileDevice::NoError) return unread(file.errorString());
    if (bytes.size() > MaxBatchBytes)
        return unread(
            QStringLiteral("it is larger than %1 MiB, which no batch file is").arg(MaxBatchBytes >> 20));
    // Splitting on LF and then dropping a trailing CR handles both line endings. A final newline
    // leaves an empty last line, which runLine() skips.
    QStringList lines = decode(bytes).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

QString BatchInterpreter::unreadMessage(const QString& batchName, const QString& whyNot) {
    // An empty whyNot means the file is not there, which gets the platform's own wording.
    if (whyNot.isEmpty()) return QStringLiteral("The system cannot find the file specified.");
    return QStringLiteral("%1 cannot be read: %2.").arg(batchName, whyNot);
}

QString BatchInterpreter::tooDeepMessage(const QString& batchName) {
    return QStringLiteral("Stopped before %1: more than %2 batch interpreters started one from another.")
        .arg(batchName)
        .arg(MaxNesting);
}

void BatchInterpreter::run(const QStringList& firstLines, const QString& firstName) {
    QStringList lines = firstLines;
    QString name = firstName;
    // The hand-over is taken out of handOver_ and cleared, because runLine() reports HandOver
    // whenever handOver_ is set; a leftover value would end the next file after its first program
    // line. handOvers runs from 0 to 63 for the 64 allowed hand-overs, and the 65th request fails.
    for (int handOvers = 0; runFile(lines, name) == Flow::HandOver; ++handOvers) {
        const HandOver next = *std::exchange(handOver_, std::nullopt);
        if (handOvers == MaxHandOvers)
            return fail(
                QStringLiteral("Stopped before %1: more than %2 batch files handed over one to another.")
                    .arg(next.windowsName)
                    .arg(MaxHandOvers));
        QString whyNot;
        const std::optional<QStringList> read = readLines(next.hostPath, &whyNot);
        // An unreadable target ends the whole run, since the file that named it has already
        // stopped.
        if (!read) return fail(unreadMessage(next.windowsName, whyNot));
        lines = *read;
        name = next.windowsName;
    }
}

BatchInterpreter::Flow BatchInterpreter::runFile(const QStringList& lines, const QString& batchName) {
    batchName_ = batchName;
    appendCmdLog(QStringLiteral("%1: begin in %2").arg(batchName, currentFolder()));

    // laterWork[i]: a line after i, before the next exit, has work to do.
    QList<bool> laterWork(lines.size(), false);
    bool work = false;
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        laterWork[i] = work;
        const QString line = lines.at(i).trimmed();
        if (isExit(line))
            work = false;
        else if (!isIdle(line))
            work = true;
    }

    QString how = QStringLiteral("end of file");
    Flow flow = Flow::Next;
    // The loop stops at the first Exit or HandOver. lineNumber_ is 1-based and is what fail() and
    // note() log.
    for (qsizetype i = 0; i < lines.size() && flow == Flow::Next; ++i) {
        lineNumber_ = int(i + 1);
        flow = runLine(lines.at(i).trimmed(), laterWork.at(i) || waitForEachProgram);
        if (flow == Flow::Exit)
            how = QStringLiteral("exit at line %1").arg(lineNumber_);
        else if (flow == Flow::HandOver)
            how = QStringLiteral("handed over to %1 at line %2").arg(handOver_->windowsName).arg(lineNumber_);
    }
    appendCmdLog(QStringLiteral("%1: end (%2)").arg(batchName, how));
    return flow;
}

BatchInterpreter::Flow BatchInterpreter::runLine(const QString& line, bool laterWork) {
    if (line.isEmpty()) return Flow::Next;
    appendCmdLog(QStringLiteral("%1:%2: %3").arg(batchName_).arg(lineNumber_).arg(line));

    // Only exactly two characters such as "D:" change the drive; "D:\x" goes on as a command.
    if (line.size() == 2 && Drives::hasDriveLetter(line)) {
        changeDrive(line.at(0));
        return Flow::Next;
    }
    QString word, rest;
    if (!splitBuiltin(line, &word, &rest)) {
        runCommand(line, laterWork, Origin::Line);
        // runCommand() sets handOver_ only for a batch file named on a line of its own.
        return handOver_ ? Flow::HandOver : Flow::Next;
    }
    if (word == QStringLiteral("exit")) return Flow::Exit;
    if (word == QStringLiteral("cd"))
        changeFolder(rest);
    else if (word == QStringLiteral("copy"))
        copy(rest);
    else if (word == QStringLiteral("ren"))
        rename(rest);
    else if (word == QStringLiteral("del"))
        remove(rest);
    else if (word == QStringLiteral("start")) {
        // A "start" with nothing after it does nothing. A started program is never waited for, and
        // a started batch file gets an interpreter of its own.
        if (!rest.trimmed().isEmpty()) runCommand(rest.trimmed(), false, Origin::Start);
    }
    // cls: there is no screen to clear.
    return Flow::Next;
}

void BatchInterpreter::changeDrive(QChar letter) {
    letter = letter.toUpper();
    // The drive must map to a host folder. A folder recorded earlier for that drive is kept, so
    // "D:" returns to where D was left.
    if (Drives::hostFolder(letter).isEmpty())
        return fail(QStringLiteral("The system cannot find the drive specified."));
    drive_ = letter;
    if (!folders_.contains(letter)) folders_[letter] = QString(letter) + QStringLiteral(":\\");
}

void BatchInterpreter::changeFolder(const QString& argument) {
    // Quotes are removed anywhere in the argument. A bare "cd" prints the current folder to stdout
    // instead of failing.
    const QString path = QString(argument).remove(QLatin1Char('"')).trimmed();
    if (path.isEmpty()) {
        std::printf("%s\n", currentFolder().toLocal8Bit().constData());
        return;
    }
    // "cd X:\folder" sets X's folder; the current drive stays.
    const QChar letter = Drives::hasDriveLetter(path) ? path.at(0).toUpper() : drive_;
    // The target must be an existing host folder on a mapped drive. drive_ is left unchanged.
    const QString target = absolute(path);
    if (Drives::hostFolder(letter).isEmpty() || !QFileInfo(Drives::toHost(target)).isDir())
        return fail(QStringLiteral("The system cannot find the path specified."));
    folders_[letter] = target;
}

void BatchInterpreter::copy(const QString& arguments) {
    const QStringList args = ShellCommand::splitArguments(arguments);
    // Exactly two arguments are required; a success message goes only to the log.
    if (args.size() != 2) return fail(QStringLiteral("The syntax of the command is incorrect."));
    const FileCommands::Outcome outcome = FileCommands::copyFiles(absolute(args.at(0)), absolute(args.at(1)));
    outcome.ok ? note(outcome.message) : fail(outcome.message);
}

void BatchInterpreter::rename(const QString& arguments) {
    const QStringList args = ShellCommand::splitArguments(arguments);
    if (args.size() != 2) return fail(QStringLiteral("The syntax of the command is incorrect."));
    // The new name is passed as written, not made absolute, unlike the source.
    const FileCommands::Outcome outcome = FileCommands::renameFile(absolute(args.at(0)), args.at(1));
    outcome.ok ? note(outcome.message) : fail(outcome.message);
}

void BatchInterpreter::remove(const QString& arguments) {
    const QStringList args = ShellCommand::splitArguments(arguments);
    if (args.isEmpty()) return fail(QStringLiteral("The syntax of the command is incorrect."));
    // Each argument is deleted on its own, and a failure does not stop the remaining ones.
    for (const QString& arg : args) {
        const FileCommands::Outcome outcome = FileCommands::deleteFiles(absolute(arg));
        outcome.ok ? note(outcome.message) : fail(outcome.message);
    }
}

void BatchInterpreter::runCommand(const QString& commandLine, bool wait, Origin origin) {
    QStringList argv;
    QString batch;
    const ShellCommand::ProgramSplit split =
        ShellCommand::splitProgram(commandLine, [&](const QString& candidate) {
            argv = ShellCommand::resolveProgram(candidate, currentFolder());
            batch = argv.isEmpty() ? QString() : ShellCommand::batchFile(candidate, currentFolder());
            return !argv.isEmpty();
        });
    // A batch file's parameters are not passed on: our batch files use none.
    if (split.found && !batch.isEmpty()) {
        const QString name = absolute(split.program);
        // On a line of its own, a batch file replaces the rest of this file. Under "start", it
        // runs as a new interpreter process, unless this one is already at MaxNesting (8).
        if (origin == Origin::Line)
            handOver_ = HandOver{batch, name};
        else if (nesting_ >= MaxNesting)
            fail(tooDeepMessage(name));
        else
            startProcess({ShellCommand::interpreterPath(), batch}, false);
        return;
    }
    const QStringList arguments = ShellCommand::splitArguments(split.arguments);
    if (split.found) {
        for (const QString& argument : arguments) argv.append(ShellCommand::hostArgument(argument));
        // Only a program that [Programs] maps gets the extra message for the user; otherwise the
        // error line from startProcess() stands alone.
        if (!startProcess(argv, wait) && tellUser)
            if (const auto line = ShellCommand::programsLine(split.program))
                tellUser(AssociationHint::unstartableProgramMessage(split.program, line->key, line->value));
        return;
    }
    // A word that resolves to no program is tried as a document path.
    const QString document = split.program.isEmpty() ? QString() : absolute(split.program);
    // openDocument() returns false only when the path is not a regular file; every other outcome
    // it reports itself.
    if (!document.isEmpty() && openDocument(document, arguments, wait)) return;
    fail(QStringLiteral(
             "'%1' is not recognized as an internal or external command, operable program or batch file.")
             .arg(split.program));
    // A launch whose file was moved away, or is a folder or a FIFO, would
    // otherwise show nothing at all. A word that is no path (a mistyped
    // command) keeps to the error line.
    const bool namesPath = origin == Origin::Start || Drives::isFullPath(split.program);
    if (namesPath && tellUser && !document.isEmpty())
        if (const QString message = MissingFile::message(document); !message.isEmpty()) tellUser(message);
}

// A document opens through [Associations]: ".atr=atari800 %1", where %1 is
// the document's host path (added at the end when the template has none).
bool BatchInterpreter::openDocument(const QString& windowsPath, const QStringList& arguments, bool wait) {
    const QString host = Drives::toHost(windowsPath);
    if (!QFileInfo(host).isFile()) return false;
    const QString name = QFileInfo(host).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    const IniFile& ini = Settings::ini();
    QString key = extension;
    // The key is looked up first with the dot (".atr"), then without it ("atr"). The key that was
    // used is kept for the message about that line.
    QString pattern = ini.value(QStringLiteral("Associations"), key);
    if (pattern.isEmpty() && !extension.isEmpty()) {
        key = extension.mid(1);
        pattern = ini.value(QStringLiteral("Associations"), key);
    }
    QStringList argv = ShellCommand::splitArguments(pattern);
    if (extension.isEmpty() || argv.isEmpty()) {
        fail(QStringLiteral("There is no program associated with %1.").arg(windowsPath));
        if (tellUser) tellUser(AssociationHint::message(windowsPath, extension));
        // true: the failure is already reported, so runCommand() adds no "not recognized" line.
        return true;
    }
    bool placed = false;
    // Substitution starts at index 1, so the program word is never replaced. With ".atr=atari800
    // -nobasic %1" and host "/h/a.atr", argv becomes ["atari800", "-nobasic", "/h/a.atr"]. With
    // "atari800" alone, the path is appended instead.
    for (qsizetype i = 1; i < argv.size(); ++i) {
        if (argv.at(i).contains(QStringLiteral("%1"))) {
            argv[i].replace(QStringLiteral("%1"), host);
            placed = true;
        }
    }
    if (!placed) argv.append(host);
    for (const QString& argument : arguments) argv.append(ShellCommand::hostArgument(argument));
    // Nothing else shows that the document did not open: a desktop session
    // whose PATH lacks the program's folder would otherwise see nothing.
    if (!startProcess(argv, wait) && tellUser)
        tellUser(AssociationHint::unstartableMessage(windowsPath, key, pattern));
    return true;
}

bool BatchInterpreter::startProcess(const QStringList& argv, bool wait) {
    const QString hostFolder = Drives::toHost(currentFolder());
    // A current folder with no host folder behind it gives an empty working directory.
    const QString workingDirectory = QFileInfo(hostFolder).isDir() ? hostFolder : QString();
    const QString shown = QStringLiteral("\"") + argv.join(QStringLiteral("\" \"")) + QStringLiteral("\"");
    if (!wait) {
        try {
            // A detached start gives no exit code, so only a failure to start affects complete_.
            const qint64 pid = ShellCommand::startDetached(argv, inheritedWindowStyle(), workingDirectory);
            note(QStringLiteral("started %1 (pid %2)").arg(shown).arg(pid));
            return true;
        } catch (const RuntimeError&) {
            fail(QStringLiteral("%1 cannot be started: the system cannot find the file specified.")
                     .arg(argv.first()));
            return false;
        }
    }
    QProcess process;
    process.setProgram(argv.first());
    process.setArguments(argv.mid(1));
    process.setWorkingDirectory(workingDirectory);
    // The waited-for program shares this process's stdout, stderr and stdin; -1 means no time
    // limit for either wait.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start();
    if (!process.waitForStarted(-1)) {
        fail(QStringLiteral("%1 cannot be started: %2").arg(argv.first(), process.errorString()));
        return false;
    }
    process.waitForFinished(-1);
    if (process.exitStatus() == QProcess::CrashExit) {
        // The exit code of a program that a signal ended is the signal's number.
        programKilled_ = true;
        fail(QStringLiteral("%1 was ended by signal %2 (%3)")
                 .arg(shown)
                 .arg(process.exitCode())
                 .arg(QString::fromLocal8Bit(::strsignal(process.exitCode()))));
    } else {
        note(QStringLiteral("ran %1, exit code %2").arg(shown).arg(process.exitCode()));
        // A nonzero exit marks the run incomplete, yet the program did start, so true is returned.
        if (process.exitCode() != 0) complete_ = false;
    }
    return true;
}

QString BatchInterpreter::absolute(const QString& path) const {
    // "X:name" is taken below X's own current folder.
    if (Drives::hasDriveLetter(path) &&
        (path.size() == 2 || (path.at(2) != QLatin1Char('\\') && path.at(2) != QLatin1Char('/')))) {
        const QChar letter = path.at(0).toUpper();
        return ShellCommand::absoluteWindowsPath(
            path, folders_.value(letter, QString(letter) + QStringLiteral(":\\")));
    }
    return ShellCommand::absoluteWindowsPath(path, currentFolder());
}

void BatchInterpreter::fail(const QString& message) {
    complete_ = false;
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    // Each error line is flushed before the next line or program runs.
    std::fflush(stderr);
    appendCmdLog(QStringLiteral("%1:%2: error: %3").arg(batchName_).arg(lineNumber_).arg(message));
}

void BatchInterpreter::note(const QString& message) {
    // Successes and progress go to the log only, never to the console.
    appendCmdLog(QStringLiteral("%1:%2: %3").arg(batchName_).arg(lineNumber_).arg(message));
}
