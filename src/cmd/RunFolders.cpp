#include "cmd/RunFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <algorithm>

#include "platform/HeldFolder.h"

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
    // The parent is shared with others, who may swap a name for a link at
    // any moment: each candidate is held without following a link before it
    // is judged, and emptied through that hold, so that a swap afterwards
    // leads the removal nowhere else.
    const HeldFolder folder = HeldFolder::open(parent);
    if (!folder.isOpen()) return removed;
    QList<QByteArray> names = folder.names();
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        const qint64 owner = ownerOf(prefix, QFile::decodeName(name));
        if (owner == 0) continue;
        const HeldFolder run = folder.sub(name);
        struct stat st {};
        if (!run.isOpen() || run.stat(&st) != 0 || st.st_uid != ::getuid() || isRunning(owner)) continue;
        // Taking the emptied folder's name away by name is safe: at worst it
        // removes another empty folder standing at that name in the parent.
        if (run.empty() == 0 && folder.removeFolder(name) == 0) removed << folder.pathOf(name);
    }
    return removed;
}

}  // namespace RunFolders
