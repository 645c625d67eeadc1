#include "cmd/atari800/Atari800RunFolder.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Atari800RunFolder {
namespace {

const QString kPrefix = QStringLiteral("orvalle-atari800-");

}  // namespace

QString pattern(const QString& tempFolder, qint64 pid) {
    return tempFolder + QLatin1Char('/') + kPrefix + QString::number(pid) + QStringLiteral("-XXXXXX");
}

qint64 ownerOf(const QString& folderName) {
    // QTemporaryDir puts six letters or digits in place of the X's.
    static const QRegularExpression name(
        QStringLiteral("^orvalle-atari800-([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = name.match(folderName);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

QStringList removeLeftOver(const QString& tempFolder, const std::function<bool(qint64)>& isRunning) {
    QStringList removed;
    // The temporary folder is shared: only real folders of our own, never
    // through a link.
    const QDir folder(tempFolder);
    const QFileInfoList candidates = folder.entryInfoList(
        {kPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& candidate : candidates) {
        const qint64 owner = ownerOf(candidate.fileName());
        if (owner == 0 || candidate.isSymLink() || candidate.ownerId() != ::getuid() || isRunning(owner))
            continue;
        if (QDir(candidate.absoluteFilePath()).removeRecursively()) removed << candidate.absoluteFilePath();
    }
    return removed;
}

}  // namespace Atari800RunFolder
