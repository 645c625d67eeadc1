/*
 * Renames a file by handing a Ren command line to the command interpreter, then judges the result
 * in the held folder itself rather than by the path. The entry's device and inode identity is
 * taken before the command runs and looked for under the new name afterwards.
 */
#include "maintenance/BatchRename.h"

#include <sys/stat.h>

#include <QFile>

#include "maintenance/HeldWalk.h"
#include "platform/files/FolderNames.h"
#include "platform/files/HeldFolder.h"
#include "support/BatchRunners.h"

namespace AtariModules {
namespace {

const QChar Quote = QLatin1Char('"');

// The entry at name itself (a link too), as it stands now.
std::optional<FileIdentity> entryAt(const HeldFolder& folder, const QString& name) {
    struct stat st {};
    if (folder.statAt(QFile::encodeName(name), &st) != 0) return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

}  // namespace

QString RenameCommand(const QString& folder, const QString& oldName, const QString& newName) {
    return QStringLiteral("Ren ") + Quote + folder + oldName + Quote + QLatin1Char(' ') + Quote + newName +
           Quote;
}

bool NameTaken(const HeldFolder& folder, const QString& name) {
    struct stat st {};
    return folder.statAt(FolderNames::find(folder, name), &st) == 0;
}

QString RenameThroughBatch(const HeldFolder& folder, const QString& sFolder, const QString& name,
                           const QString& newName) {
    const QString notRenamed = QStringLiteral("not renamed: ");
    const std::optional<FileIdentity> before = entryAt(folder, name);
    if (!LeadsTo(sFolder, folder)) return notRenamed + NoLongerLeadsThere(sFolder);
    RunDos(RenameCommand(sFolder, name, newName),
           {{QStringLiteral("The file"), sFolder + name}, {QStringLiteral("The new name"), newName}});
    // It counts as done only when newName now holds the same entry and name holds nothing; a file
    // that was missing beforehand never counts as renamed.
    if (before && entryAt(folder, newName) == before && !entryAt(folder, name)) return {};
    // Checked again so that a failure caused by the path no longer leading to the folder is
    // reported as that, not as a refusal.
    if (!LeadsTo(sFolder, folder)) return notRenamed + NoLongerLeadsThere(sFolder);
    return notRenamed + QStringLiteral("the command interpreter refused it (orvalle-cmd.log says why)");
}

}  // namespace AtariModules
