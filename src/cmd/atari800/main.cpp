// orvalle-atari800 [-windowed] [FILE]...
//
// The emulator's side of the registry exchange on Linux: reads the emulator
// settings under Software\Atari800WinPLus from the registry file and starts
// atari800 with the options that carry them, then the files. It stays the
// parent of atari800 while it runs and gives its window the title the
// keystroke dialogues look for.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>

#include "cmd/BatchInterpreter.h"
#include "cmd/RunFolders.h"
#include "cmd/SettingsAtStart.h"
#include "cmd/UserMessages.h"
#include "cmd/atari800/Atari800Config.h"
#include "cmd/atari800/Atari800Options.h"
#include "cmd/atari800/Atari800Process.h"
#include "keys/EmulatorInterface.h"
#include "platform/LineBreaks.h"
#include "platform/files/Drives.h"
#include "platform/files/HeldFolder.h"
#include "platform/files/PlainFile.h"
#include "platform/files/WholeFile.h"
#include "platform/processes/FileSizeSignal.h"
#include "platform/processes/Shell.h"
#include "platform/settings/EmulatorDialect.h"
#include "platform/settings/Registry.h"
#include "platform/settings/Settings.h"

namespace {

const char Usage[] =
    "usage: orvalle-atari800 [-windowed] [FILE]...\n"
    "Starts atari800 with the emulator settings of the registry file\n"
    "(Software\\Atari800WinPLus), then FILE... in order. A BASIC listing\n"
    "(.bas, .lst) starts with BASIC on and takes no registry setting.\n"
    "atari800 is the program orvalle.ini names as atari800= under [Programs],\n"
    "else atari800 on the PATH.\n"
    "\n"
    "  -windowed  passed on to atari800\n"
    "  --help     show this text\n";

// The emulator did not start: said on stderr, in the log and, as the
// launch that asked for it shows nothing else, to the user.
int fail(UserMessages& messages, const QStringList& files, const QString& message) {
    std::fprintf(stderr, "orvalle-atari800: %s\n", qPrintable(message));
    appendCmdLog(QStringLiteral("orvalle-atari800: error: ") + message);
    messages.show(QStringLiteral("The emulator was not started for %1: %2.")
                      .arg(files.isEmpty() ? QStringLiteral("orvalle-atari800") : files.first(), message));
    return 1;
}

QString existingOrAbsolute(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// atari800= under [Programs] (a command, with fixed arguments if it has
// any), else atari800 on the PATH. Looked up by that key alone: the
// BASIC listings' Atari800.exe= names this program.
QStringList atari800Command() {
    QStringList command = ShellCommand::splitArguments(
        Settings::ini().value(QStringLiteral("Programs"), QStringLiteral("atari800")));
    if (command.isEmpty()) command = {QStringLiteral("atari800")};
    if (!command.first().contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(command.first());
        if (found.isEmpty()) return {};
        command.first() = found;
    }
    return command;
}

// The command as one log line: each argument quoted, control characters shown.
QString quoted(const QStringList& argv) {
    return LineBreaks::shown(QStringLiteral("\"") + argv.join(QStringLiteral("\" \"")) +
                             QStringLiteral("\""));
}

QByteArray readAll(const QString& path) {
    QFile file;
    return !path.isEmpty() && PlainFile::open(file, path) ? file.readAll() : QByteArray();
}

}  // namespace

int main(int argc, char** argv) {
    FileSizeSignal::takeOver();
    UserMessages messages(argc, argv);
    Atari800Options::Request request;
    for (const QString& arg : QCoreApplication::arguments().mid(1)) {
        if (arg == QLatin1String("--help")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (arg == QLatin1String("-windowed")) {
            request.windowed = true;
        } else if (arg.startsWith(QLatin1Char('-'))) {
            std::fprintf(stderr, "orvalle-atari800: unknown option %s\n", qPrintable(arg));
            std::fputs(Usage, stderr);
            return 2;
        } else {
            request.files << existingOrAbsolute(arg);
        }
    }

    if (!SettingsAtStart::usable(messages, QStringLiteral("orvalle-atari800"))) return 1;
    const QStringList program = atari800Command();
    if (program.isEmpty())
        return fail(
            messages, request.files,
            QStringLiteral(
                "atari800 is not on the PATH, and orvalle.ini names none as atari800= under [Programs]"));
    if (!QFileInfo(program.first()).isExecutable())
        return fail(messages, request.files,
                    QStringLiteral("%1 cannot be started: no such program").arg(program.first()));
    if (existingOrAbsolute(program.first()) == existingOrAbsolute(QCoreApplication::applicationFilePath()))
        return fail(messages, request.files,
                    QStringLiteral("atari800= under [Programs] names orvalle-atari800 itself"));

    if (!Atari800Options::isBasicListing(request.files.value(0)))
        request.values = Registry::readValues(HKEY_CURRENT_USER, QStringLiteral("Software\\Atari800WinPLus"));
    const QByteArray userConfig = readAll(Atari800Config::userConfigPath(program.first()));
    Atari800Options::Host host;
    host.hostPath = [](const QString& windowsPath) {
        const QString path = Drives::toHost(windowsPath);
        return path.isEmpty() ? path : existingOrAbsolute(path);
    };
    host.fileSize = [](const QString& path) {
        return QFileInfo(path).isFile() ? QFileInfo(path).size() : -1;
    };
    host.roms =
        Atari800Config::knownRoms(userConfig, [](const QString& path) { return QFileInfo(path).isFile(); });
    Atari800Options::Command command = Atari800Options::forRequest(request, host);

    // The run's configuration lives as long as atari800 does, in a folder
    // of this run made, filled and removed through descriptors. Runs whose
    // adapter was killed outright left theirs behind.
    const HeldFolder temporary = HeldFolder::open(QDir::tempPath());
    RunFolders::removeLeftOver(temporary, RunFolders::Atari800, ShellCommand::isRunning);
    const RunFolders::RunFolder runFolder(temporary, RunFolders::Atari800);
    QStringList run = program;
    if (!command.configLines.isEmpty()) {
        const QByteArray name("atari800.cfg");
        WholeFile::Writer config(runFolder.held(), name, WholeFile::Temporary::Hidden,
                                 WholeFile::Sync::Later);
        // atari800 takes its configuration by path, as a batch line gives
        // one; the folder is ours alone (mode 0700).
        if (runFolder.isOpen() && config.write(Atari800Config::runConfig(userConfig, command.configLines)) &&
            config.commit())
            run << QStringLiteral("-config") << runFolder.held().pathOf(name);
        else
            command.notes << QStringLiteral(
                "the configuration of this run cannot be written: atari800's own memory size");
    }
    run << command.options << QStringLiteral("-screenshots") << EmulatorDialect::atari800ScreenshotPath()
        << command.files;

    appendCmdLog(QStringLiteral("orvalle-atari800: runs ") + quoted(run));
    for (const QString& note : command.notes) appendCmdLog(QStringLiteral("orvalle-atari800: ") + note);

    const QString title = QString::fromLatin1(EmulatorWindowTitle) + QLatin1Char(' ') +
                          QFileInfo(request.files.value(0)).fileName();
    const Atari800Process::Outcome outcome = Atari800Process::run(run, title);
    if (!outcome.started)
        return fail(messages, request.files,
                    QStringLiteral("%1 cannot be started: %2").arg(run.first(), outcome.error));
    appendCmdLog(
        outcome.crashed
            ? QStringLiteral("orvalle-atari800: atari800 ended abnormally")
            : QStringLiteral("orvalle-atari800: atari800 ended, exit code %1").arg(outcome.exitCode));
    return outcome.crashed ? 1 : outcome.exitCode;
}
