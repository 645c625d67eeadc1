#include "platform/files/Drives.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

#include "platform/files/FolderNames.h"
#include "platform/settings/Settings.h"

namespace Drives {
namespace {

// The home folder of a user by name; empty when there is no such user.
QString homeOf(const QString& user) {
    const QByteArray name = user.toLocal8Bit();
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return QFile::decodeName(found->pw_dir);
}

QString defaultDriveC() {
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/orvalle/drive_c");
}

bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

// One path component below an existing host folder: exact, else the one
// case-insensitive match, else as written.
QString resolveComponent(const QString& folder, const QString& name, bool* found) {
    const QString exact =
        folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
    if (QFileInfo::exists(exact)) {
        *found = true;
        return exact;
    }
    // Read once per folder while it stays as it was: a folder filled file by
    // file would otherwise be read again for every new name.
    const QString match = FolderNames::match(folder, name);
    if (!match.isEmpty()) {
        *found = true;
        return folder.endsWith(QLatin1Char('/')) ? folder + match : folder + QLatin1Char('/') + match;
    }
    *found = false;
    return exact;
}

// The drive letter a [Drives] key names ("C" or "C:"), upper case; a null
// character for any other key.
QChar letterOfKey(const QString& key) {
    if (key.size() > 2 || !hasDriveLetter(key.size() == 1 ? key + QLatin1Char(':') : key)) return {};
    return key.at(0).toUpper();
}

}  // namespace

QString expandHome(const QString& path) {
    if (!path.startsWith(QLatin1Char('~'))) return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString home = user.isEmpty() ? QDir::homePath() : homeOf(user);
    if (home.isEmpty()) return path;
    return slash < 0 ? home : home + path.mid(slash);
}

QList<Mapping> mappings() {
    QList<Mapping> list{{QLatin1Char('C'), defaultDriveC()},
                        {QLatin1Char('D'), QDir::homePath()},
                        {QLatin1Char('Z'), QStringLiteral("/")}};
    for (const auto& [key, value] : Settings::ini().entries(QStringLiteral("Drives"))) {
        const QChar letter = letterOfKey(key);
        if (letter.isNull()) continue;  // said by ignoredKeys()
        const QString folder = QDir::cleanPath(expandHome(value));
        bool replaced = false;
        for (Mapping& m : list) {
            if (m.letter == letter) {
                m.hostFolder = folder;
                replaced = true;
            }
        }
        if (!replaced) list.append({letter, folder});
    }
    for (Mapping& m : list) m.hostFolder = QDir::cleanPath(m.hostFolder);
    // "X:=" with no folder takes the letter away (it would otherwise cover
    // every host path in toWindows while toHost finds nothing there).
    list.removeIf([](const Mapping& m) { return m.hostFolder.isEmpty(); });
    return list;
}

QStringList ignoredKeys() {
    QStringList keys;
    for (const auto& [key, value] : Settings::ini().entries(QStringLiteral("Drives")))
        if (letterOfKey(key).isNull()) keys.append(key);
    return keys;
}

QString hostFolder(QChar letter) {
    letter = letter.toUpper();
    for (const Mapping& m : mappings()) {
        if (m.letter == letter) {
            if (m.letter == QLatin1Char('C')) QDir().mkpath(m.hostFolder);
            return m.hostFolder;
        }
    }
    return {};
}

QString toHost(const QString& windowsPath) {
    QString rest = windowsPath;
    QChar letter;
    if (hasDriveLetter(rest)) {
        letter = rest.at(0);
        rest = rest.mid(2);
    } else {
        const QString cwd = currentDirectory();
        if (cwd.isEmpty())
            return QDir::cleanPath(
                QDir::current().absoluteFilePath(QString(rest).replace(QLatin1Char('\\'), QLatin1Char('/'))));
        letter = cwd.at(0);
        if (rest.isEmpty() || !isSeparator(rest.at(0))) rest = cwd.mid(2) + QLatin1Char('\\') + rest;
    }
    QString current = hostFolder(letter);
    if (current.isEmpty()) return {};

    const QStringList parts = foldComponents(rest);

    // Most paths are spelled as on disk: one look settles them.
    const QString joined = parts.join(QLatin1Char('/'));
    const QString exact = parts.isEmpty()                      ? current
                          : current.endsWith(QLatin1Char('/')) ? current + joined
                                                               : current + QLatin1Char('/') + joined;
    if (QFileInfo::exists(exact)) return exact;

    bool found = true;
    for (const QString& part : parts) {
        if (found)
            current = resolveComponent(current, part, &found);
        else
            current += QLatin1Char('/') + part;
    }
    return current;
}

QString toWindows(const QString& hostPath) {
    const QString path = QDir::cleanPath(QFileInfo(hostPath).absoluteFilePath());
    const Mapping* best = nullptr;
    const QList<Mapping> list = mappings();
    for (const Mapping& m : list) {
        const QString& root = m.hostFolder;
        const bool covers =
            root == QStringLiteral("/") || path == root || path.startsWith(root + QLatin1Char('/'));
        if (covers && (!best || root.size() > best->hostFolder.size())) best = &m;
    }
    if (!best) return {};
    QString tail =
        best->hostFolder == QStringLiteral("/") ? path.mid(1) : path.mid(best->hostFolder.size() + 1);
    tail.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QString(best->letter) + QStringLiteral(":\\") + tail;
}

QString currentDirectory() {
    QString windows = toWindows(QDir::currentPath());
    // A drive root keeps its backslash ("D:\"); other folders have none.
    return windows;
}

QStringList foldComponents(const QString& pathAfterDrive) {
    QStringList parts;
    for (const QString& part : QString(pathAfterDrive)
                                   .replace(QLatin1Char('/'), QLatin1Char('\\'))
                                   .split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (part == QStringLiteral(".")) continue;
        if (part == QStringLiteral("..")) {
            if (!parts.isEmpty()) parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    return parts;
}

bool hasDriveLetter(const QString& text) {
    if (text.size() < 2 || text.at(1) != QLatin1Char(':')) return false;
    // Before any case mapping: "ı" and "ſ" upper-case to I and S.
    const char16_t letter = text.at(0).unicode();
    return (letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z');
}

bool isFullPath(const QString& text) {
    return hasDriveLetter(text) && text.size() >= 3 && text.at(2) == QLatin1Char('\\');
}

qsizetype unholdableAt(const QString& name) {
    static const QString forbidden = QStringLiteral("\\:\"*?<>|");
    for (qsizetype i = 0; i < name.size(); ++i)
        if (name.at(i).unicode() < 0x20 || forbidden.contains(name.at(i))) return i;
    return -1;
}

bool isWindowsName(const QString& name) { return !name.isEmpty() && unholdableAt(name) < 0; }

}  // namespace Drives
