#pragma once

#include "platform/Registry.h"

#include <QFile>
#include <QMap>
#include <QString>

// Reads the values of one key back from the registry file as the text after
// "name"= (the unnamed value under "@"). Shared by the registry tests of
// several folders.
inline QMap<QString, QString> registryValues(
    const QString& key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Atari800WinPLus")) {
    QMap<QString, QString> values;
    QFile file(Registry::filePath(HKEY_CURRENT_USER));
    if (!file.open(QIODevice::ReadOnly))
        return values;
    bool inKey = false;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inKey = QString::fromLatin1(line) == QLatin1Char('[') + key + QLatin1Char(']');
        } else if (inKey && line.startsWith("@=")) {
            values.insert(QStringLiteral("@"), QString::fromLatin1(line.mid(2)));
        } else if (inKey && line.startsWith('"')) {
            const qsizetype eq = line.indexOf("\"=");
            values.insert(QString::fromLatin1(line.mid(1, eq - 1)), QString::fromLatin1(line.mid(eq + 2)));
        }
    }
    return values;
}

inline QByteArray registryFileBytes() {
    QFile file(Registry::filePath(HKEY_CURRENT_USER));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
