#include "cmd/AssociationHint.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/Settings.h"

namespace AssociationHint {
namespace {

// The files of the other Atari machines; every other type is the 8-bit's.
struct OtherMachine {
    const char* extension;
    const char* command;
};
constexpr OtherMachine kOtherMachines[] = {
    {".a26", "stella %1"}, {".a78", "mame a7800 -cart %1"}, {".st", "hatari %1"},
    {".msa", "hatari %1"}, {".jag", "virtualjaguar %1"},    {".lnx", "mednafen %1"},
};

// The adapter that hands the catalogue's settings to atari800, as a
// template's program: by its name when it is on the PATH, by its full path
// when it is installed beside this program only; empty when there is none.
QString atari800Adapter() {
    const QString name = QStringLiteral("orvalle-atari800");
    if (!QStandardPaths::findExecutable(name).isEmpty()) return name;
    if (QCoreApplication::instance()) {
        const QFileInfo beside(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
        if (beside.isFile() && beside.isExecutable())
            return QLatin1Char('"') + beside.absoluteFilePath() + QLatin1Char('"');
    }
    return {};
}

}  // namespace

QString suggestedCommand(const QString& extension) {
    for (const OtherMachine& other : kOtherMachines)
        if (extension.compare(QLatin1String(other.extension), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(other.command);
    const QString adapter = atari800Adapter();
    return (adapter.isEmpty() ? QStringLiteral("atari800") : adapter) + QStringLiteral(" %1");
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

}  // namespace AssociationHint
