/*
 * Turns a Windows-style command line into a host program with arguments and starts it, holding
 * batch files until their interpreter has read them. hostCommand drives splitProgram with
 * resolveProgram as the test for each candidate, which tries [Programs], then the companion
 * programs, then .bat files run by the interpreter, then host files and the PATH. The arguments
 * that follow are split, and Windows paths in them are mapped to host paths. Shell and shellBatch
 * start a plain program detached, or pass a batch file to startBatch under a StartLock, which
 * waits on a ReadSignal::Waiter and kills a silent interpreter.
 */
#include "platform/processes/Shell.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/processes/ReadSignal.h"
#include "platform/processes/StartLock.h"
#include "platform/settings/Settings.h"

#if defined(Q_OS_UNIX)
#include <signal.h>
#endif

namespace ShellCommand {
namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// Keeps what follows the last backslash, slash or colon: "C:\a\b.exe" gives "b.exe", "C:x.exe"
// gives "x.exe", and text with none of them stays whole (cut stays -1, mid(0)).
QString fileNameOf(const QString& path) {
    qsizetype cut = -1;
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isSeparator(path.at(i)) || path.at(i) == QLatin1Char(':')) cut = i;
    return path.mid(cut + 1);
}

// Drops a trailing .exe in any case, so "ARCX.EXE" and "arcx" compare alike.
QString withoutExe(const QString& name) {
    return name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

// An empty path fails at once; otherwise the host file must be a regular file that is executable
// for us.
bool isHostProgram(const QString& hostPath) {
    const QFileInfo info(hostPath);
    return !hostPath.isEmpty() && info.isFile() && info.isExecutable();
}

// Only names the platform would run count as programs: no extension, or .exe
// or .com. Anything else is a document, even when the host marks it
// executable (every file on a FAT mount is), so a disk image is never run.
bool hasProgramExtension(const QString& name) {
    // The last dot decides: "a.tar.exe" counts as a program, "disk.img" does not, and a name with
    // no dot does.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return true;
    const QString extension = name.mid(dot + 1);
    return extension.compare(QStringLiteral("exe"), Qt::CaseInsensitive) == 0 ||
           extension.compare(QStringLiteral("com"), Qt::CaseInsensitive) == 0;
}

// [Programs]: by the text as written first, then by its file name.
QStringList mappedProgram(const QString& windowsProgram) {
    // A line whose value splits to nothing gives the same empty list as no line at all.
    const std::optional<ProgramsLine> line = programsLine(windowsProgram);
    return line ? splitArguments(line->value) : QStringList{};
}

}  // namespace

std::optional<ProgramsLine> programsLine(const QString& windowsProgram) {
    const auto programs = Settings::ini().entries(QStringLiteral("Programs"));
    for (const auto& [key, value] : programs)
        if (key.compare(windowsProgram, Qt::CaseInsensitive) == 0) return ProgramsLine{key, value};
    const QString name = withoutExe(fileNameOf(windowsProgram));
    // Text ending in a separator or colon, such as "C:\", has no file name and matches only
    // exactly.
    if (name.isEmpty()) return std::nullopt;
    for (const auto& [key, value] : programs)
        if (withoutExe(key).compare(name, Qt::CaseInsensitive) == 0) return ProgramsLine{key, value};
    return std::nullopt;
}

// Blanks outside quotes end an argument, quotes only toggle quoting and are dropped, and there are
// no escapes: a "b c"d gives the two arguments a and b cd.
QStringList splitArguments(const QString& text) {
    QStringList out;
    QString current;
    bool inQuotes = false;
    bool inArgument = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"')) {
            inQuotes = !inQuotes;
            inArgument = true;  // "" is an empty argument of its own
        } else if (isBlank(c) && !inQuotes) {
            // A run of blanks yields one split only, since inArgument is false after the first.
            if (inArgument) out.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (inArgument) out.append(current);
    return out;
}

// Leading blanks are skipped. A quoted start takes everything up to the next quote as the program
// with a single isProgram call, whose answer becomes found; an unclosed quote takes the rest of
// the line and leaves no arguments.
ProgramSplit splitProgram(const QString& commandLine, const std::function<bool(const QString&)>& isProgram) {
    qsizetype start = 0;
    while (start < commandLine.size() && isBlank(commandLine.at(start))) ++start;
    const QString line = commandLine.mid(start);
    ProgramSplit split;
    if (line.startsWith(QLatin1Char('"'))) {
        const qsizetype close = line.indexOf(QLatin1Char('"'), 1);
        split.program = close < 0 ? line.mid(1) : line.mid(1, close - 1);
        split.arguments = close < 0 ? QString() : line.mid(close + 1);
        split.found = isProgram(split.program);
        return split;
    }
    // The platform's word-by-word search: up to the first blank, the second, ...
    for (qsizetype end = 0; end <= line.size(); ++end) {
        if (end < line.size() && !isBlank(line.at(end))) continue;
        const QString candidate = line.left(end);
        if (candidate.contains(QLatin1Char('"'))) break;  // a quote cannot be part of a program path
        // A second blank in a row gives a candidate ending in a blank, which is skipped rather
        // than asked about.
        if (!candidate.isEmpty() && !isBlank(candidate.back()) && isProgram(candidate)) {
            split.program = candidate;
            split.arguments = line.mid(end);
            split.found = true;
            return split;
        }
    }
    // No candidate was accepted: the first word is reported as the program, with found left false.
    qsizetype firstBlank = 0;
    while (firstBlank < line.size() && !isBlank(line.at(firstBlank))) ++firstBlank;
    split.program = line.left(firstBlank);
    split.arguments = line.mid(firstBlank);
    return split;
}

// Four cases: "X:\…" stays as it is; "X:rest" goes below the current folder when that is on X, and
// below X's root otherwise; "\rest" takes the current folder's drive; anything else goes below the
// current folder. For example "D:x" with current folder "C:\w" becomes "D:\x".
QString absoluteWindowsPath(const QString& path, const QString& currentFolder) {
    QString full;
    if (Drives::hasDriveLetter(path) && path.size() >= 3 && isSeparator(path.at(2)))
        full = path;
    else if (Drives::hasDriveLetter(path))  // "X:rest": below X's folder when that is the current one
        full =
            (Drives::hasDriveLetter(currentFolder) && currentFolder.at(0).toUpper() == path.at(0).toUpper())
                ? currentFolder + QLatin1Char('\\') + path.mid(2)
                : path.left(2) + QLatin1Char('\\') + path.mid(2);
    else if (!path.isEmpty() && isSeparator(path.at(0)))
        full = currentFolder.left(2) + path;
    else
        full = currentFolder + QLatin1Char('\\') + path;
    // With no drive letter either way (an empty current folder, say), the path is answered as
    // given, unfolded.
    if (!Drives::hasDriveLetter(full)) return path;

    // Fold "." and "..", one backslash between parts, "X:\" for a root.
    const QStringList parts = Drives::foldComponents(full.mid(2));
    // The drive letter is upper-cased, so "c:\a" and "C:\a" come out the same.
    return full.left(2).toUpper() + QLatin1Char('\\') + parts.join(QLatin1Char('\\'));
}

// An argument that Drives::isFullPath accepts is mapped whole; otherwise only the text after the
// first '=' is tried, so "/out=C:\t\a.txt" keeps "/out=" in front of the host path. An empty
// answer from Drives::toHost leaves the argument unchanged.
QString hostArgument(const QString& argument) {
    if (Drives::isFullPath(argument)) {
        const QString host = Drives::toHost(argument);
        return host.isEmpty() ? argument : host;
    }
    const qsizetype eq = argument.indexOf(QLatin1Char('='));
    if (eq >= 0 && Drives::isFullPath(argument.mid(eq + 1))) {
        const QString host = Drives::toHost(argument.mid(eq + 1));
        if (!host.isEmpty()) return argument.left(eq + 1) + host;
    }
    return argument;
}

// The first source that answers wins: [Programs], then a companion, then a .bat for the
// interpreter, then a host file, then the PATH. An empty list means "not a program", which
// splitProgram reads as a rejected candidate.
QStringList resolveProgram(const QString& windowsProgram, const QString& currentFolder) {
    const QString program = windowsProgram.trimmed();
    if (program.isEmpty()) return {};
    if (const QStringList mapped = mappedProgram(program); !mapped.isEmpty()) return mapped;
    if (const QString companion = companionProgram(program); !companion.isEmpty()) return {companion};
    if (program.endsWith(QStringLiteral(".bat"), Qt::CaseInsensitive)) {
        const QString batch = batchFile(program, currentFolder);
        // A .bat with no host file ends the search here instead of falling through to the host
        // checks.
        return batch.isEmpty() ? QStringList{} : QStringList{interpreterPath(), batch};
    }
    // With no current folder, the program is mapped as written.
    const QString host =
        Drives::toHost(currentFolder.isEmpty() ? program : absoluteWindowsPath(program, currentFolder));
    // The extension is checked before the file is looked at, so a document fails even when it
    // exists and is marked executable.
    if (!hasProgramExtension(fileNameOf(program))) return {};
    if (isHostProgram(host)) return {host};
    // Only a bare name, with no folder or drive in it, is searched for on the host's PATH.
    if (fileNameOf(program) == program) {
        const QString onPath = QStandardPaths::findExecutable(program);
        if (!onPath.isEmpty()) return {onPath};
    }
    return {};
}

// Only a .bat that has no [Programs] line and exists as a regular host file gives a path; an empty
// answer is what hostCommand reads as "not a batch".
QString batchFile(const QString& windowsProgram, const QString& currentFolder) {
    const QString program = windowsProgram.trimmed();
    if (!program.endsWith(QStringLiteral(".bat"), Qt::CaseInsensitive) || !mappedProgram(program).isEmpty())
        return {};
    const QString host =
        Drives::toHost(currentFolder.isEmpty() ? program : absoluteWindowsPath(program, currentFolder));
    return QFileInfo(host).isFile() ? host : QString();
}

// The lambda keeps argv and batch from the latest candidate. splitProgram returns right after an
// accepted one, or after its one call for a quoted program, so when found is true they belong to
// the program chosen.
QStringList hostCommand(const QString& commandLine, const QString& currentFolder, bool* isBatch) {
    QStringList argv;
    QString batch;
    const ProgramSplit split = splitProgram(commandLine, [&](const QString& candidate) {
        argv = resolveProgram(candidate, currentFolder);
        batch = argv.isEmpty() ? QString() : batchFile(candidate, currentFolder);
        return !argv.isEmpty();
    });
    // Raised before isBatch is written, so the caller's flag is left untouched.
    if (!split.found) throw RuntimeError(ErrorNumber::FileNotFound, QStringLiteral("File not found"));
    if (isBatch) *isBatch = !batch.isEmpty();
    // The split arguments follow the resolved argv, so for a batch file they come after the
    // interpreter and the batch path.
    for (const QString& argument : splitArguments(split.arguments)) argv.append(hostArgument(argument));
    return argv;
}

// ORVALLE_CMD in the environment wins, then a [Programs] line, then ownProgram's search. origin
// tells the user which of these chose it. When nothing is found, the bare name is answered, so the
// start fails later with this explanation.
Interpreter interpreter() {
    const QString name = QStringLiteral("orvalle-cmd");
    const QString fromEnvironment = qEnvironmentVariable("ORVALLE_CMD");
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment,
                QStringLiteral("It is set by the environment variable ORVALLE_CMD=%1.").arg(fromEnvironment)};
    const QString configured = Settings::ini().value(QStringLiteral("Programs"), name);
    if (!configured.isEmpty())
        return {configured, QStringLiteral("It is set by this line under [Programs] in %1:\n\n%2=%3")
                                .arg(Settings::iniPath(), name, configured)};
    const QString own = ownProgram(name);
    // Without a QCoreApplication the texts use generic words and an empty folder.
    const QString program = QCoreApplication::instance()
                                ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                : QStringLiteral("this program");
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (own.isEmpty())
        return {name, QStringLiteral("No line %1= under [Programs] in %2 names it, and it is neither beside "
                                     "%3 (in %4) nor on the PATH.")
                          .arg(name, Settings::iniPath(), program, folder)};
    // The found program's folder, compared with the application's, tells which of ownProgram's two
    // searches found it.
    if (QFileInfo(own).absolutePath() == folder)
        return {own, QStringLiteral("It is the one installed beside %1, as no line %2= under [Programs] in "
                                    "%3 names another.")
                         .arg(program, name, Settings::iniPath())};
    return {own,
            QStringLiteral("It is the one found on the PATH, as no line %1= under [Programs] in %2 names "
                           "another.")
                .arg(name, Settings::iniPath())};
}

QString interpreterPath() { return interpreter().program; }

// Gives the first cause the file system shows: a bare name not on the PATH, a path that does not
// exist, one that is not an executable regular file, and otherwise a generic failure. A name
// containing '/' is taken as a path and not searched for.
QString whyNotStarted(const QString& program) {
    const QString found =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    if (!program.contains(QLatin1Char('/')) && found.isEmpty())
        return QStringLiteral("the program %1 is not on the PATH").arg(program);
    const QFileInfo info(found);
    if (!info.exists()) return QStringLiteral("there is no program %1").arg(program);
    if (!info.isFile() || !info.isExecutable())
        return QStringLiteral("%1 is not a program that can be run").arg(program);
    return QStringLiteral("the program %1 cannot be started").arg(program);
}

// Two program names, matched by file name without .exe in any case, are served by programs of this
// suite. An empty answer means another name, or that the companion was not found.
QString companionProgram(const QString& windowsProgram) {
    const QString name = withoutExe(fileNameOf(windowsProgram.trimmed()));
    if (name.compare(QStringLiteral("i_view32"), Qt::CaseInsensitive) == 0)
        return ownProgram(QStringLiteral("orvalle-convert"));
    if (name.compare(QStringLiteral("arcx"), Qt::CaseInsensitive) == 0)
        return ownProgram(QStringLiteral("orvalle-arcx"));
    return {};
}

// The application's own folder is tried before the PATH, so a copy installed beside the running
// program wins.
QString ownProgram(const QString& name) {
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
        if (isHostProgram(beside)) return beside;
    }
    return QStandardPaths::findExecutable(name);
}

namespace {

// Every failure to start raises File not found, the same error as an empty argv.
qint64 start(const QStringList& argv, int windowStyle, const QString& hostWorkingDirectory,
             ReadSignal::Waiter* readSignal) {
    if (argv.isEmpty()) throw RuntimeError(ErrorNumber::FileNotFound, QStringLiteral("File not found"));
    QProcess process;
    process.setProgram(argv.first());
    process.setArguments(argv.mid(1));
    // The whole current environment is passed on, with ORVALLE_WINDOW_STYLE added.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVALLE_WINDOW_STYLE"), QString::number(windowStyle));
    // addTo must come before the start so that the child inherits the pipe's write end.
    if (readSignal) readSignal->addTo(environment);
    process.setProcessEnvironment(environment);
    if (!hostWorkingDirectory.isEmpty()) process.setWorkingDirectory(hostWorkingDirectory);
    qint64 pid = 0;
    if (!process.startDetached(&pid))
        throw RuntimeError(ErrorNumber::FileNotFound, QStringLiteral("File not found"));
    return pid;
}

}  // namespace

qint64 startDetached(const QStringList& argv, int windowStyle, const QString& hostWorkingDirectory) {
    return start(argv, windowStyle, hostWorkingDirectory, nullptr);
}

// Every failure becomes a BatchNotRun naming the batch, the cause and how the interpreter was
// chosen. The pid is answered only once the interpreter has written its read word.
qint64 startBatch(const QStringList& argv, int windowStyle, const QString& batchName,
                  ReadSignal::Waiter& readSignal) {
    const Interpreter used = interpreter();
    const auto notRun = [&](const QString& what) {
        return BatchNotRun(
            QStringLiteral("%1 was not run: its interpreter %2.\n\n%3").arg(batchName, what, used.origin));
    };
    // Checked before anything is started, so no interpreter runs without a pipe to wait on.
    if (!readSignal.valid())
        throw notRun(QStringLiteral("%1 cannot be waited for (%2)").arg(argv.value(0), readSignal.failure()));
    qint64 pid = 0;
    try {
        pid = start(argv, windowStyle, QString(), &readSignal);
    } catch (const RuntimeError&) {
        throw notRun(QStringLiteral("cannot be started: %1").arg(whyNotStarted(argv.value(0))));
    }
    // Read once, so the message below reports the same bound that was waited for.
    const int bound = ReadSignal::waitMilliseconds();
    switch (readSignal.wait(bound)) {
        case ReadSignal::Outcome::Read:
            return pid;
        case ReadSignal::Outcome::EndedWithoutReading:
            throw notRun(QStringLiteral("%1 ended without reading it").arg(argv.value(0)));
        case ReadSignal::Outcome::NoWord:
            break;
    }
    // A last look without waiting, since the word may have arrived after the final slice.
    if (readSignal.readNow()) return pid;  // the word came just now
#if defined(Q_OS_UNIX)
    ::kill(pid_t(pid), SIGKILL);
#endif
    // For example, a bound of 5000 ms reads as 5 seconds and 2500 as 2.5.
    throw notRun(QStringLiteral("%1 did not read it within %2 seconds, and has been stopped")
                     .arg(argv.value(0), QString::number(bound / 1000.0)));
}

namespace {

// Under the StartLock, until the interpreter has read the file.
qint64 startBatchLine(const QString& commandLine, const QStringList& argv, int windowStyle,
                      ReadSignal::Waiter& readSignal) {
    // argv[1] is the batch's host path; the batch is named by its Windows path when
    // Drives::toWindows maps it, and by the trimmed command line otherwise.
    const QString windowsName = Drives::toWindows(argv.value(1));
    StartLock lock;
    return startBatch(argv, windowStyle, windowsName.isEmpty() ? commandLine.trimmed() : windowsName,
                      readSignal);
}

}  // namespace

// Unlike Shell, refuses anything that is not a batch file, and uses the caller's waiter, which may
// also be asked for the run's end.
qint64 shellBatch(const QString& commandLine, int windowStyle, ReadSignal::Waiter& readSignal) {
    bool isBatch = false;
    const QStringList argv = hostCommand(commandLine, Drives::currentDirectory(), &isBatch);
    if (!isBatch)
        throw BatchNotRun(QStringLiteral("%1 was not run: it is no batch file that %2 runs.")
                              .arg(commandLine.trimmed(), interpreterPath()));
    return startBatchLine(commandLine, argv, windowStyle, readSignal);
}

}  // namespace ShellCommand

// Plain programs start detached with no wait. A batch gets a read-only waiter that lives only
// until this returns, that is, until the interpreter has read the file.
qint64 Shell(const QString& commandLine, int windowStyle) {
    bool isBatch = false;
    const QStringList argv = ShellCommand::hostCommand(commandLine, Drives::currentDirectory(), &isBatch);
    if (!isBatch) return ShellCommand::startDetached(argv, windowStyle);
    ReadSignal::Waiter readSignal;
    return ShellCommand::startBatchLine(commandLine, argv, windowStyle, readSignal);
}

namespace ShellCommand {

// A process that has ended but was never reaped still has its /proc entry,
// so the state letter decides, not the entry's presence.
bool isRunning(qint64 pid) {
    // On Linux the state letter is the one after the last ')' and a blank, since the command name
    // in parentheses may itself hold ')' or blanks; Z and X count as ended.
    if (pid <= 0) return false;
#if defined(Q_OS_LINUX)
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    // close + 2 must lie inside the text: in "123 (a) S", ')' is at 6 and 'S' at 8.
    if (close < 0 || close + 2 >= text.size()) return false;
    const char state = text.at(close + 2);
    return state != 'Z' && state != 'X';
#elif defined(Q_OS_UNIX)
    // Other Unix systems only test whether a signal could be sent, which fails for a process we
    // may not signal; other platforms report nothing as running.
    return ::kill(pid_t(pid), 0) == 0;
#else
    return false;
#endif
}

}  // namespace ShellCommand
