// orvalle-arcx: the ARC extractor that the file tools run as "arcx -r NAME
// [FOLDER]" from their batch files.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "cmd/BatchInterpreter.h"
#include "cmd/ChildSignals.h"
#include "cmd/SettingsAtStart.h"
#include "cmd/UserMessages.h"
#include "cmd/arcx/ArcExtraction.h"
#include "platform/CommandLineOptions.h"
#include "platform/files/Drives.h"
#include "platform/files/PlainFile.h"
#include "platform/processes/FileSizeSignal.h"
#include "platform/processes/Shell.h"

namespace {

const char* const kUsage =
    "usage: orvalle-arcx [-r] ARCHIVE [FOLDER]\n"
    "\n"
    "Unpacks the ARC archive ARCHIVE into FOLDER (made when it is missing), or\n"
    "into the current folder, through the system's ARC program (arc, Debian\n"
    "package arc). Paths may be host paths or Windows paths (D:\\Atari\\x.arc);\n"
    "names are found without regard to case. The arguments after -r are the\n"
    "archive and the folder, whatever they begin with (-r -Demo.arc).\n"
    "Entries whose names would lead outside the folder, damaged entries and\n"
    "entries whose file exists there already are left out; an existing file\n"
    "is never replaced. An archive that would unpack to more than 1 GiB and\n"
    "200 times its size, or leave less than 1 GiB free, is stopped and what it\n"
    "unpacked removed. What was not unpacked is said in a message box and in\n"
    "orvalle-cmd.log in the settings folder. Exit code 0 when every entry was\n"
    "unpacked, 1 otherwise.\n";

// At most this many lines of what was left out in the message; the log has all.
constexpr int ShownLines = 12;

// A path as the batch line gives it: relative to the current folder, found
// the Windows way (without regard to case); a host path stays as it is.
QString hostPathOf(const QString& argument) {
    if (argument.startsWith(QLatin1Char('/'))) return argument;
    const QString here = Drives::toWindows(QDir::currentPath());
    if (here.isEmpty()) return QFileInfo(argument).absoluteFilePath();
    const QString host = Drives::toHost(ShellCommand::absoluteWindowsPath(argument, here));
    return host.isEmpty() ? QFileInfo(argument).absoluteFilePath() : host;
}

// A path as the user knows it: its Windows form where the drive map has one.
QString userPath(const QString& hostPath) {
    const QString windows = Drives::toWindows(hostPath);
    return windows.isEmpty() ? hostPath : windows;
}

// Makes the folder to unpack into when it is missing. Two runs into one new
// folder may be at this step at the same moment (started together, they
// load the same libraries in step): the one whose mkdir comes second finds
// the folder made, which is no failure.
bool folderMade(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0) return true;
    return errno == EEXIST && QFileInfo(folder).isDir();
}

// Each problem is one line on stderr and in the log.
void log(const QString& archive, const QStringList& problems) {
    for (const QString& problem : problems) {
        const QString line = userPath(archive) + QStringLiteral(": ") + problem;
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        appendCmdLog(QStringLiteral("orvalle-arcx: ") + line);
    }
}

// The problems logged, and all of them one message to the user, naming the
// archive and the folder.
int report(UserMessages& messages, const QString& archive, const QString& folder, bool anyUnpacked,
           const QStringList& problems) {
    log(archive, problems);
    QString text = (anyUnpacked ? QStringLiteral("Not everything was unpacked from %1 into %2:")
                                : QStringLiteral("Nothing was unpacked from %1 into %2:"))
                       .arg(userPath(archive), userPath(folder));
    for (const QString& problem : problems.mid(0, ShownLines)) text += QLatin1Char('\n') + problem;
    if (problems.size() > ShownLines)
        text +=
            QStringLiteral("\n... and %1 more, listed in orvalle-cmd.log").arg(problems.size() - ShownLines);
    messages.show(text);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    FileSizeSignal::takeOver();
    // The first -r ends the options: what follows is the archive and the folder.
    int optionsEnd = 1;
    while (optionsEnd < argc && std::string_view(argv[optionsEnd]) != "-r") ++optionsEnd;
    if (const int end = CommandLineOptions::check(optionsEnd, argv, kUsage); end >= 0) return end;
    QStringList paths;
    for (int i = 1; i < argc; ++i)
        if (i != optionsEnd) paths.append(QString::fromLocal8Bit(argv[i]));
    if (paths.isEmpty() || paths.size() > 2) return CommandLineOptions::refuse(kUsage);
    // The application sees no argument: a name such as "-platform" is no
    // option of Qt's.
    int applicationArgc = 1;
    UserMessages messages(applicationArgc, argv);
    if (!SettingsAtStart::usable(messages, QStringLiteral("orvalle-arcx"))) return 1;

    const QString archive = hostPathOf(paths.at(0));
    const QString folder =
        QDir(paths.size() == 2 ? hostPathOf(paths.at(1)) : QDir::currentPath()).absolutePath();
    // A FIFO (it would wait for a writer), a socket or a device is never opened.
    if (PlainFile::isSpecial(archive))
        return report(messages, archive, folder, false,
                      {QStringLiteral("cannot be read: ") + FileError::text(PlainFile::NotPlain)});
    if (!QFileInfo(archive).isFile())
        return report(messages, archive, folder, false, {QStringLiteral("no such archive")});
    if (!folderMade(folder))
        return report(messages, archive, folder, false,
                      {QStringLiteral("not unpacked: the folder %1 cannot be made").arg(userPath(folder))});
    const QString arc = QStandardPaths::findExecutable(QStringLiteral("arc"));
    if (arc.isEmpty())
        return report(
            messages, archive, folder, false,
            {QStringLiteral("not unpacked: the ARC program arc is not installed (Debian package arc)")});

    // While there is a work folder to take away and arc to end.
    ChildSignals::catchEndings();
    const ArcExtraction::Outcome outcome = ArcExtraction::unpack(archive, folder, arc);
    // Ended from outside: the log says so, and we end as asked.
    if (outcome.stoppedBy != 0) log(archive, outcome.problems);
    ChildSignals::letEndingsEnd();
    if (outcome.complete()) return 0;
    return report(messages, archive, folder, !outcome.unpacked.isEmpty(), outcome.problems);
}
