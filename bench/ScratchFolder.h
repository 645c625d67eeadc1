#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

// A folder made anew holding a copy of archive under the name copyName; the
// disk is synced first, so that neither the program timed nor its reference
// pays for what came before.
inline QString freshFolderWith(const QString& folder, const QString& archive, const QString& copyName) {
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::copy(archive, folder + QLatin1Char('/') + copyName);
    QProcess::execute(QStringLiteral("sync"), {});
    return folder;
}
