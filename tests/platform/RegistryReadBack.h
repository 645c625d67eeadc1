#pragma once

#include <QFile>
#include <QMap>
#include <QString>

#include "platform/settings/Registry.h"

// Reads the values of one key back from the registry file as the text after
// "name"= (the unnamed value under "@"). Shared by the registry tests of
// several folders.
inline QMap<QString, QString> registryValues(
    const QString& key = QStringLiteral("HKEY_CURRENT_USER\\Software\\Atari800WinPLus")) {
    QMap<QString, QString> values;
    QFile file(Registry::filePath(HKEY_CURRENT_USER));
    if (!file.open(QIODevice::ReadOnly)) return values;
    bool inKey = false;
    for (QByteArray line : file.readAll().split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            inKey = QString::fromUtf8(line) == QLatin1Char('[') + key + QLatin1Char(']');
        } else if (inKey && line.startsWith("@=")) {
            values.insert(QStringLiteral("@"), QString::fromUtf8(line.mid(2)));
        } else if (inKey && line.startsWith('"')) {
            const qsizetype eq = line.indexOf("\"=");
            values.insert(QString::fromUtf8(line.mid(1, eq - 1)), QString::fromUtf8(line.mid(eq + 2)));
        }
    }
    return values;
}

// A REG_SZ value as text again, from either the quoted or the hex(1) form as
// registryValues() gives it; a null string for anything else.
inline QString registryText(const QString& stored) {
    if (stored.startsWith(QLatin1Char('"')) && stored.endsWith(QLatin1Char('"')) && stored.size() >= 2) {
        QString text;
        for (qsizetype i = 1; i + 1 < stored.size(); ++i) {
            if (stored.at(i) == QLatin1Char('\\') && i + 2 < stored.size()) ++i;
            text += stored.at(i);
        }
        return text;
    }
    if (stored.startsWith(QStringLiteral("hex(1):"))) {
        QByteArray bytes;
        for (const QString& hex : stored.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts))
            bytes.append(char(hex.trimmed().toInt(nullptr, 16)));
        if (bytes.endsWith('\0')) bytes.chop(1);
        return QString::fromUtf8(bytes);
    }
    return QString();
}

inline QByteArray registryFileBytes() {
    QFile file(Registry::filePath(HKEY_CURRENT_USER));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
