/*
 * Maps a Windows path to a held host folder and a file name, then removes that name through the
 * folder, counting "not there" as success.
 */
#include "support/OwnFile.h"

#include <QFile>
#include <QFileInfo>

#include "platform/files/Drives.h"
#include "platform/files/WholeFile.h"

namespace OwnFile {

HeldFolder folderOf(const QString& windowsPath, QByteArray* name, int* error) {
    const QString host = Drives::toHost(windowsPath);
    if (host.isEmpty()) {
        if (error) *error = ENOENT;
        return {};
    }
    const QFileInfo file(host);
    *name = QFile::encodeName(file.fileName());
    return HeldFolder::open(file.path(), error);
}

int clear(const HeldFolder& folder, const QByteArray& name) {
    const int failure = folder.remove(name);
    return failure == ENOENT ? 0 : failure;
}

int clear(const QString& windowsPath) {
    QByteArray name;
    int error = 0;
    const HeldFolder folder = folderOf(windowsPath, &name, &error);
    // A path the drive map cannot place, or a folder that is missing or is not a folder, gives 0:
    // nothing stands there to remove.
    if (!folder.isOpen()) return error == ENOENT || error == ENOTDIR ? 0 : error;
    return clear(folder, name);
}

}  // namespace OwnFile
