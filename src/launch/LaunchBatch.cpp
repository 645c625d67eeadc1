/*
 * Builds the lines of the launch batch file for the three launch shapes, and lists the outside
 * values those lines embed. atariFolder normalises the folder so that lines() can split it into a
 * drive (its first two characters) and a path after "X:\". launchFile picks the file a general
 * launch opens. values() names exactly the inputs lines() splices in, so a caller can check them
 * before anything is written.
 */
#include "launch/LaunchBatch.h"

#include <algorithm>

#include "launch/CartridgeCopy.h"
#include "support/FILES.h"

namespace LaunchBatch {

using EmulatorRegistry::LaunchShape;

namespace {

// A blank (or a tab) would end the argument: the path is quoted then, and
// only then, so that every other line stays as it always was.
QString quotedWhenBlank(const QString& path) {
    // isSpace counts a blank, a tab and other Unicode whitespace alike, so any of them triggers
    // the quotes.
    const bool blank = std::any_of(path.begin(), path.end(), [](QChar c) { return c.isSpace(); });
    return blank ? QLatin1Char('"') + path + QLatin1Char('"') : path;
}

}  // namespace

QString atariFolder(const QString& atariDir) {
    // "C:\Atari" becomes "C:\Atari\", and "C:\Atari\" stays as it is, so no doubled backslash
    // appears.
    return atariDir.endsWith(QLatin1Char('\\')) ? atariDir : atariDir + QLatin1Char('\\');
}

QString launchFile(const QString& fileName1, const QString& name) {
    // The match counts case: FileName1 "D:\Games\Pacman.xex" with Name "pacman" does not match, so
    // the path is rebuilt from Name.
    if (fileName1.contains(name, Qt::CaseSensitive)) return fileName1;
    return GetFolderPath(fileName1) + name + QLatin1Char('.') + GetFileExtension(fileName1);
}

QStringList lines(LaunchShape shape, const QString& atariFolder, const QString& fileName1,
                  const QString& name, const QString& winVersion) {
    const QString q = QStringLiteral("\"");
    // Only the exact text "98" adds the prefix; any other version, empty included, adds none.
    const QString start = winVersion == QLatin1String("98") ? QStringLiteral("start ") : QString();
    // With atariFolder "C:\Atari\", drive is "C:" and folder is "Atari\", giving "cd\Atari\"; this
    // relies on the folder starting with a drive letter, a colon and a backslash.
    const QString drive = atariFolder.left(2);
    const QString folder = atariFolder.mid(3);
    switch (shape) {
        // The listing's path is always quoted, and the emulator is run from inside the Atari
        // folder after switching drive and directory.
        case LaunchShape::BasicListing:
            return {drive,
                    QStringLiteral("cd\\") + folder,
                    QStringLiteral("Atari800.exe -windowed ") + q + fileName1 + q,
                    QStringLiteral("exit"),
                    QString(),
                    QString(),
                    QStringLiteral("cls"),
                    QString()};
        // The cartridge is first copied into the Atari folder under CartridgeCopy::FileName, and
        // that copy is then started there by its name.
        case LaunchShape::Cartridge5200:
            return {drive,
                    QStringLiteral("copy ") + q + fileName1 + q + QLatin1Char(' ') +
                        quotedWhenBlank(atariFolder + CartridgeCopy::FileName),
                    QStringLiteral("cd\\") + folder,
                    start + CartridgeCopy::FileName,
                    QStringLiteral("exit"),
                    QString(),
                    QString(),
                    QStringLiteral("cls"),
                    QString()};
        case LaunchShape::General:
            break;
    }
    // A general launch needs no drive or folder change: the quoted file itself is the command,
    // with "start " in front on 98.
    return {start + q + launchFile(fileName1, name) + q,
            QStringLiteral("exit"),
            QString(),
            QString(),
            QStringLiteral("cls"),
            QString()};
}

BatchValues values(LaunchShape shape, const QString& atariFolder, const QString& fileName1,
                   const QString& name) {
    BatchValues out{{QStringLiteral("FileName1"), fileName1}};
    // AtariDir appears in the listing and 5200 lines only; Name is listed only when launchFile
    // really built a Name-based path, matching what the general line holds.
    if (shape != LaunchShape::General)
        out.append({QStringLiteral("AtariDir"), atariFolder});
    else if (launchFile(fileName1, name) != fileName1)
        out.append({QStringLiteral("Name"), name});
    return out;
}

}  // namespace LaunchBatch
