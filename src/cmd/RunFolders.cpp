#include "cmd/RunFolders.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace RunFolders {

QString pattern(const QString& parent, const QString& prefix, qint64 pid) {
    return parent + QLatin1Char('/') + prefix + QString::number(pid) + QStringLiteral("-XXXXXX");
}

qint64 ownerOf(const QString& prefix, const QString& folderName) {
    // QTemporaryDir puts six letters or digits in place of the X's.
    const QRegularExpression name(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                  QStringLiteral("([1-9][0-9]{0,9})-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = name.match(folderName);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

QStringList removeLeftOver(const QString& parent, const QString& prefix,
                           const std::function<bool(qint64)>& isRunning) {
    QStringList removed;
    // The parent is shared with others: only real folders of our own.
    const QFileInfoList candidates = QDir(parent).entryInfoList(
        {prefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& candidate : candidates) {
        const qint64 owner = ownerOf(prefix, candidate.fileName());
        if (owner == 0 || candidate.isSymLink() || candidate.ownerId() != ::getuid() || isRunning(owner))
            continue;
        if (QDir(candidate.absoluteFilePath()).removeRecursively()) removed << candidate.absoluteFilePath();
    }
    return removed;
}

}  // namespace RunFolders
