#include "cmd/AssociationHint.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/processes/Shell.h"
#include "platform/settings/Settings.h"

namespace AssociationHint {
namespace {

// The files atari800 opens from its command line: disk images (also
// gzip-packed), executables, tapes and cartridges. BASIC listings are not
// among them: the launch runs those through Atari800.exe= under [Programs].
constexpr const char* kAtari800Types[] = {
    ".atr", ".atx", ".xfd", ".dcm", ".pro", ".atz", ".xfz", ".xex",
    ".com", ".exe", ".cas", ".bin", ".rom", ".car", ".a52",
};

// The files of the other Atari machines.
struct OtherMachine {
    const char* extension;
    const char* command;
};
constexpr OtherMachine kOtherMachines[] = {
    {".a26", "stella %1"}, {".a78", "mame a7800 -cart %1"}, {".st", "hatari %1"},
    {".msa", "hatari %1"}, {".jag", "virtualjaguar %1"},    {".lnx", "mednafen %1"},
};

bool sameExtension(const QString& extension, const char* known) {
    return extension.compare(QLatin1String(known), Qt::CaseInsensitive) == 0;
}

// An executable of this name installed beside the running program, by its
// absolute path; empty when there is none.
QString besideThisProgram(const QString& name) {
    if (!QCoreApplication::instance() || name.isEmpty()) return {};
    const QFileInfo beside(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
    return beside.isFile() && beside.isExecutable() ? beside.absoluteFilePath() : QString();
}

QString quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

// The adapter that hands the catalogue's settings to atari800, as a
// template's program: by its name when it is on the PATH, by its full path
// when it is installed beside this program only; empty when there is none.
QString atari800Adapter() {
    const QString name = QStringLiteral("orvalle-atari800");
    if (!QStandardPaths::findExecutable(name).isEmpty()) return name;
    const QString beside = besideThisProgram(name);
    return beside.isEmpty() ? QString() : quoted(beside);
}

QString canonicalOrGiven(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

}  // namespace

QString suggestedCommand(const QString& extension) {
    for (const OtherMachine& other : kOtherMachines)
        if (sameExtension(extension, other.extension)) return QString::fromLatin1(other.command);
    for (const char* type : kAtari800Types) {
        if (!sameExtension(extension, type)) continue;
        const QString adapter = atari800Adapter();
        return (adapter.isEmpty() ? QStringLiteral("atari800") : adapter) + QStringLiteral(" %1");
    }
    return QStringLiteral("<program> %1");
}

QString message(const QString& windowsPath, const QString& extension) {
    const QString first = QStringLiteral("There is no program associated with %1.").arg(windowsPath);
    if (extension.isEmpty())
        return first +
               QStringLiteral("\n\nOnly files with an extension can be opened through [Associations] in %1.")
                   .arg(Settings::iniPath());
    return first + QStringLiteral("\n\nTo open %1 files, add this line under [Associations] in %2:\n\n%3=%4")
                       .arg(extension.toLower(), Settings::iniPath(), extension.toLower(),
                            suggestedCommand(extension));
}

namespace {

// what: the sentence's subject and verb ("D:\x.atr cannot be opened").
QString lineMessage(const QString& what, const QString& section, const QString& key, const QString& value) {
    // The program part of the line as written (quoted or up to the first
    // blank); the rest of the line is kept as it is in the suggested fix.
    const ShellCommand::ProgramSplit line =
        ShellCommand::splitProgram(value, [](const QString&) { return true; });
    const QString& program = line.program;
    const QString found =
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    const QString beside = besideThisProgram(QFileInfo(program).fileName());

    QString fix;
    if (!beside.isEmpty() && canonicalOrGiven(beside) != canonicalOrGiven(found))
        fix = QStringLiteral(
                  "%1 is installed in %2, beside %3. To start it from there, change the line to:"
                  "\n\n%4=%5%6")
                  .arg(QFileInfo(beside).fileName(), QFileInfo(beside).absolutePath(),
                       QFileInfo(QCoreApplication::applicationFilePath()).fileName(), key, quoted(beside),
                       line.arguments);
    else if (!program.contains(QLatin1Char('/')) && found.isEmpty())
        fix = QStringLiteral("Install %1 into a folder on the PATH, or write its full path in that line.")
                  .arg(program);
    else
        fix = QStringLiteral("Correct the program in that line.");

    return QStringLiteral("%1: %2.\n\nThis line under [%3] in %4 names the program:\n\n%5=%6\n\n%7")
        .arg(what, ShellCommand::whyNotStarted(program), section, Settings::iniPath(), key, value, fix);
}

}  // namespace

QString unstartableMessage(const QString& windowsPath, const QString& key, const QString& value) {
    return lineMessage(QStringLiteral("%1 cannot be opened").arg(windowsPath), QStringLiteral("Associations"),
                       key, value);
}

QString unstartableProgramMessage(const QString& windowsProgram, const QString& key, const QString& value) {
    return lineMessage(QStringLiteral("%1 cannot be started").arg(windowsProgram), QStringLiteral("Programs"),
                       key, value);
}

}  // namespace AssociationHint
