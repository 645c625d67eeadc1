/*
 * Replaces run5200.bin in the Atari folder with a fresh copy of a 5200 cartridge, or answers why
 * it cannot. place opens the folder, removes any earlier file at that name, then copies the
 * cartridge in as a new file. Each failing step returns a sentence built by refused that names the
 * copy, the cartridge and the cause.
 */
#include "launch/CartridgeCopy.h"

#include "platform/files/Drives.h"
#include "platform/files/FileError.h"
#include "platform/files/PlainFile.h"
#include "platform/files/WholeFile.h"
#include "support/OwnFile.h"

namespace CartridgeCopy {
namespace {

QString refused(const QString& copy, const QString& cartridge, const QString& why) {
    return QStringLiteral("%1 cannot be made (%2), so the 5200 cartridge %3 was not started.")
        .arg(copy, why, cartridge);
}

}  // namespace

QString place(const QString& atariFolder, const QString& cartridge) {
    const QString copy = atariFolder + FileName;
    QByteArray name;
    int error = 0;
    const HeldFolder folder = OwnFile::folderOf(copy, &name, &error);
    if (!folder.isOpen())
        return refused(
            copy, cartridge,
            QStringLiteral("the folder %1 cannot be opened: %2").arg(atariFolder, FileError::text(error)));
    // The old file must be gone before copyNew runs, since that call creates the name anew.
    if ((error = OwnFile::clear(folder, name)) != 0)
        return refused(copy, cartridge,
                       QStringLiteral("the one left from the launch before cannot be removed: %1")
                           .arg(FileError::text(error)));
    if (WholeFile::copyNew(Drives::toHost(cartridge), folder, name, &error)) return {};
    // When the copy fails, the cartridge is probed on its own, so an unreadable source is reported
    // as that and not as the copy's error.
    if (int unread = 0; !PlainFile::canOpen(Drives::toHost(cartridge), &unread))
        return refused(copy, cartridge,
                       QStringLiteral("the cartridge cannot be read: %1").arg(FileError::text(unread)));
    return refused(copy, cartridge, FileError::text(error));
}

}  // namespace CartridgeCopy
