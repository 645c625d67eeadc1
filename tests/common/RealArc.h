#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include "common/TempMachine.h"

// ARC archives made by the system's own ARC program (arc), so that tests
// unpack what real archives hold: entries packed with its methods.
namespace RealArc {

using Files = QList<QPair<QString, QByteArray>>;

// The bytes of an archive holding the files (DOS names), or empty when arc
// failed.
inline QByteArray archiveOf(const Files& files) {
    QTemporaryDir work;
    QStringList names;
    for (const auto& [name, bytes] : files) {
        TempMachine::writeFile(work.path() + "/" + name, bytes);
        names.append(name);
    }
    QProcess arc;
    arc.setWorkingDirectory(work.path());
    arc.start(QStandardPaths::findExecutable("arc"), QStringList{"a", "made.arc"} + names);
    if (!arc.waitForFinished(30000) || arc.exitCode() != 0) return {};
    return TempMachine::readFile(work.path() + "/made.arc");
}

// Files that arc packs in different ways: a stored one, a crunched one.
inline Files sampleFiles() {
    QByteArray game;
    for (int i = 0; i < 3000; ++i) game.append(char((i * 7919 + i / 13) & 0xFF));
    return {{"GAME.XEX", game}, {"README.TXT", QByteArray("A game from an ARC archive.\r\n").repeated(40)}};
}

// A folder below under whose path is far longer than arc takes (it refuses
// arguments of 85 characters or more), with blanks in its names.
inline QString longFolder(const QString& under) {
    return under +
           QStringLiteral(
               "/My Downloaded Atari Programs From The Archive/And Those A Friend Gave Me On A Disk In "
               "Nineteen Eighty Five/Games Of Skill");
}

}  // namespace RealArc
