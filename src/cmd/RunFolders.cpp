#include "cmd/RunFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cerrno>

namespace RunFolders {
namespace {

// Six letters or digits after the process id.
constexpr int TailLength = 6;

QByteArray randomTail() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray tail;
    for (int i = 0; i < TailLength; ++i)
        tail.append(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return tail;
}

}  // namespace

qint64 ownerOf(const QString& prefix, const QString& folderName) {
    const QRegularExpression name(QLatin1Char('^') + QRegularExpression::escape(prefix) +
                                  QStringLiteral("([1-9][0-9]{0,9})-[A-Za-z0-9]{%1}$").arg(TailLength));
    const QRegularExpressionMatch match = name.match(folderName);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

RunFolder::RunFolder(const HeldFolder& parent, const QString& prefix, int* error) {
    const QByteArray start = QFile::encodeName(prefix) + QByteArray::number(::getpid()) + '-';
    int failure = 0;
    parent_ = parent.again(&failure);
    for (int attempt = 1; failure == 0; ++attempt) {
        name_ = start + randomTail();
        if (::mkdirat(parent_.fd(), name_.constData(), 0700) == 0) break;
        failure = errno != EEXIST || attempt == 100 ? errno : 0;
    }
    // Held through what was made: a name swapped already is refused (ELOOP).
    if (failure == 0) folder_ = parent_.sub(name_, &failure);
    struct stat st {};
    if (failure == 0) failure = folder_.stat(&st);
    device_ = st.st_dev;
    inode_ = st.st_ino;
    if (failure != 0) remove();
    if (error) *error = failure;
}

void RunFolder::remove() {
    if (folder_.isOpen()) folder_.empty();
    // Its name goes only while it still stands for the folder made; a
    // folder moved away stays there, empty.
    if (parent_.isOpen() && parent_.isAt(name_, device_, inode_)) parent_.removeFolder(name_);
    folder_ = HeldFolder();
    parent_ = HeldFolder();
}

QStringList removeLeftOver(const HeldFolder& parent, const QString& prefix,
                           const std::function<bool(qint64)>& isRunning) {
    QStringList removed;
    // Another may swap a name for a link at any moment: each candidate is
    // held without following a link before it is judged, and emptied through
    // that hold, so that a swap afterwards leads the removal nowhere else.
    QList<QByteArray> names = parent.names();
    std::sort(names.begin(), names.end());
    for (const QByteArray& name : names) {
        const qint64 owner = ownerOf(prefix, QFile::decodeName(name));
        if (owner == 0) continue;
        const HeldFolder run = parent.sub(name);
        struct stat st {};
        if (!run.isOpen() || run.stat(&st) != 0 || st.st_uid != ::getuid() || isRunning(owner)) continue;
        if (run.empty() == 0 && parent.isAt(name, st.st_dev, st.st_ino) && parent.removeFolder(name) == 0)
            removed << parent.pathOf(name);
    }
    return removed;
}

}  // namespace RunFolders
