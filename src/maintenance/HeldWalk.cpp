/*
 * Provides the helpers the folder walks share: opening a start folder by path, entering subfolders
 * through their parent's descriptor, checking that a path still leads to a held folder, and
 * turning failures into a RuntimeError or a readable reason.
 */
#include "maintenance/HeldWalk.h"

#include <sys/stat.h>

#include <QFile>
#include <cerrno>

#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/files/FileSystem.h"

namespace AtariModules {

HeldFolder OpenWalkedFolder(const QString& sFolder) {
    int error = 0;
    HeldFolder folder = HeldFolder::open(FileSystem::hostPath(sFolder), &error);
    // The errno from the open is turned into the RuntimeError that the header lists (76, 75 or
    // 70).
    if (!folder.isOpen()) FileSystem::RaiseFolderError(error);
    return folder;
}

HeldFolder EnterSubfolder(const HeldFolder& folder, const QString& name, QString* why) {
    int error = 0;
    HeldFolder subfolder = folder.sub(QFile::encodeName(name), &error);
    // Cleared first, so that a caller finds why empty whenever the subfolder is open.
    why->clear();
    if (subfolder.isOpen()) return subfolder;
    // ELOOP comes from the open refusing to follow a link at the name, and ENOTDIR from a file
    // standing there.
    if (error == ELOOP)
        *why = QStringLiteral("not entered: a link stands at its name now, put there after it was listed");
    else if (error == ENOTDIR)
        *why = QStringLiteral("not entered: it is no longer a folder");
    else
        FileSystem::RaiseFolderError(error);
    // Returns the unopened folder; callers test isOpen() and then use *why.
    return subfolder;
}

bool LeadsTo(const QString& sFolder, const HeldFolder& folder) {
    return folder.leadsHere(Drives::toHost(sFolder));
}

QString NoLongerLeadsThere(const QString& sFolder) {
    return QStringLiteral("%1 no longer leads to the folder that was entered (swapped or moved meanwhile)")
        .arg(sFolder);
}

QString UnholdableName(const QString& name) {
    // A negative result means no single character is at fault: the name as a whole does not
    // convert in the local encoding.
    const qsizetype at = Drives::unholdableAt(name);
    if (at < 0) return QStringLiteral("its name is not text in this system's encoding");
    const QChar c = name.at(at);
    if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
        return QStringLiteral("its name holds a line break, which no Windows name can hold");
    // For example, a tab (0x09) is reported here, because CR and LF were already caught above.
    if (c.unicode() < 0x20)
        return QStringLiteral("its name holds a control character, which no Windows name can hold");
    return QStringLiteral("its name holds %1, which no Windows name can hold").arg(c);
}

std::optional<FileIdentity> IdentityAt(const HeldFolder& folder, const QString& name) {
    struct stat st {};
    // Flag 0 follows a final link, so a link yields the identity of its target; a failed fstatat
    // yields nullopt.
    if (::fstatat(folder.fd(), QFile::encodeName(name).constData(), &st, 0) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace AtariModules
