/*
 * Splits file names by searching the text for ".", "\" and ":", and tests for a file by asking
 * FileSystem for its attributes. FileExists calls IsBlank first, so a blank path never reaches the
 * file system.
 */
#include "support/FILES.h"

#include "platform/RuntimeError.h"
#include "platform/files/FileSystem.h"

bool FileExists(const QString& sPath) {
    if (IsBlank(sPath)) return false;
    try {
        // Any RuntimeError from GetAttr gives False, just as a blank path does.
        return !(FileSystem::GetAttr(sPath) & FileSystem::Directory);
    } catch (const RuntimeError&) {
        return false;
    }
}

QString GetFileExtension(const QString& sPath) {
    const qsizetype dot = sPath.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? sPath : sPath.mid(dot + 1);
}

QString GetFileName(const QString& sPath) {
    const qsizetype slash = sPath.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? sPath : sPath.mid(slash + 1);
}

QString GetFolderPath(const QString& sPath) {
    for (qsizetype i = sPath.size() - 1; i >= 0; --i) {
        const QChar c = sPath.at(i);
        // Example: "D:\Atari\GAME.ATR" stops at the last "\" and gives "D:\Atari\"; "D:GAME.ATR"
        // stops at ":" and gives "D:".
        if (c == QLatin1Char(':') || c == QLatin1Char('\\')) return sPath.left(i + 1);
    }
    return QString();
}

bool IsBlank(const QVariant& vValue) {
    if (vValue.isNull()) return true;
    const QString text = vValue.toString();
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' ')) ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' ')) --last;
    return first == last;
}
