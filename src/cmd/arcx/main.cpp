// orvalle-arcx: the ARC extractor that the file tools run as "arcx -r NAME
// [FOLDER]" from their batch files.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <string_view>

#include "cmd/BatchInterpreter.h"
#include "cmd/arcx/ArcExtraction.h"
#include "platform/CommandLineOptions.h"
#include "platform/Drives.h"
#include "platform/Shell.h"

namespace {

const char* const kUsage =
    "usage: orvalle-arcx [-r] ARCHIVE [FOLDER]\n"
    "\n"
    "Unpacks the ARC archive ARCHIVE into FOLDER (made when it is missing), or\n"
    "into the current folder, through the system's ARC program (arc, Debian\n"
    "package arc). Paths may be host paths or Windows paths (D:\\Atari\\x.arc);\n"
    "names are found without regard to case. Entries whose names would lead\n"
    "outside the folder, damaged entries and entries whose file exists there\n"
    "already are left out, each with a line in orvalle-cmd.log in the settings\n"
    "folder; an existing file is never replaced. -r is accepted and changes\n"
    "nothing. Exit code 0 when every entry was unpacked, 1 otherwise.\n";

// A path as the batch line gives it: relative to the current folder, found
// the Windows way (without regard to case); a host path stays as it is.
QString hostPathOf(const QString& argument) {
    if (argument.startsWith(QLatin1Char('/'))) return argument;
    const QString here = Drives::toWindows(QDir::currentPath());
    if (here.isEmpty()) return QFileInfo(argument).absoluteFilePath();
    const QString host = Drives::toHost(ShellCommand::absoluteWindowsPath(argument, here));
    return host.isEmpty() ? QFileInfo(argument).absoluteFilePath() : host;
}

// One line on stderr and in the log, naming the archive as the user knows it.
int fail(const QString& archive, const QString& text) {
    const QString windows = Drives::toWindows(archive);
    const QString line = (windows.isEmpty() ? archive : windows) + QStringLiteral(": ") + text;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    appendCmdLog(QStringLiteral("orvalle-arcx: ") + line);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (const int end = CommandLineOptions::check(argc, argv, kUsage, {"-r"}); end >= 0) return end;
    QStringList paths;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) != "-r") paths.append(QString::fromLocal8Bit(argv[i]));
    if (paths.isEmpty() || paths.size() > 2) return CommandLineOptions::refuse(kUsage);
    QCoreApplication app(argc, argv);

    const QString archive = hostPathOf(paths.at(0));
    const QString folder = paths.size() == 2 ? hostPathOf(paths.at(1)) : QDir::currentPath();
    if (!QFileInfo(archive).isFile()) return fail(archive, QStringLiteral("no such archive"));
    if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
        return fail(archive, QStringLiteral("not unpacked: the folder %1 cannot be made").arg(folder));
    const QString arc = QStandardPaths::findExecutable(QStringLiteral("arc"));
    if (arc.isEmpty())
        return fail(archive, QStringLiteral(
                                 "not unpacked: the ARC program arc is not installed (Debian package arc)"));

    const ArcExtraction::Outcome outcome = ArcExtraction::unpack(archive, QDir(folder).absolutePath(), arc);
    for (const QString& problem : outcome.problems) fail(archive, problem);
    return outcome.complete() ? 0 : 1;
}
