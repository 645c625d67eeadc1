/*
 * Finds or makes the folders of an archive's entries below a held root, one name at a time, and
 * records what it made so that it can be undone. reach walks from the root, reusing folders kept
 * under their joined name prefix, and leaves the last one in current_, which madeFile records
 * files against. Each made item is noted with its device and inode, and with its parent held or,
 * past the kept limit, only the names leading to it. removeMade deletes files, then folders, and
 * resets the records to the root.
 */
#include "maintenance/UnpackFolders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/files/FolderNames.h"

namespace {

// Folders held open at once for one archive, well below the descriptors a
// process may have.
constexpr int KeptFolders = 128;

// making selects the wording for a folder that was missing and could not be made; after the EEXIST
// retry it is cleared, so the message speaks of opening.
QString reasonWhy(int error, bool making) {
    switch (error) {
        case ELOOP:
            return QStringLiteral("a link stands where its folder belongs");
        case ENOTDIR:
            return QStringLiteral("a file stands where its folder belongs");
        default:
            return (making ? QStringLiteral("its folder cannot be made (%1)")
                           : QStringLiteral("its folder cannot be opened (%1)"))
                .arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

}  // namespace

UnpackFolders::UnpackFolders(HeldFolder root)
    : root_{std::make_shared<const HeldFolder>(std::move(root)), {}, true}, current_(root_) {}

// A name that cannot be stat'ed is not noted, so removeMade never touches it.
void UnpackFolders::note(const Reached& in, const QByteArray& name, QList<Made>& into) const {
    struct stat st {};
    if (in.held->statAt(name, &st) != 0) return;
    // A folder that is not kept is reached again by its path when needed.
    into.append({in.kept ? in : Reached{nullptr, in.path, false}, name, st.st_dev, st.st_ino});
}

const HeldFolder* UnpackFolders::reach(const QStringList& names, QString* why) {
    Reached at = root_;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // For names a, b the key at i = 1 is "a/b"; each prefix is walked once, so later entries
        // in a kept folder skip the lookups.
        const QString key = names.mid(0, i + 1).join(QLatin1Char('/'));
        if (const auto it = kept_.constFind(key); it != kept_.cend()) {
            at = *it;
            continue;
        }
        const HeldFolder& parent = *at.held;
        const QByteArray found = FolderNames::find(parent, names[i]);
        int error = 0;
        bool making = false;
        HeldFolder next = parent.sub(found, &error);
        // Only a missing name is made; any other error from sub ends the walk below with that
        // error.
        if (error == ENOENT) {
            making = true;
            const QString made = parent.pathOf(found);
            FolderNames::adding(made, &parent);
            next = parent.make(found, &error);
            if (next.isOpen()) {
                FolderNames::added(made, &parent);
                // Noted before the walk goes deeper, so folders_ lists parents before their
                // children.
                note(at, found, folders_);
                if (i == 0) madeAtTop_.append(made);
            } else if (error == EEXIST) {
                next = parent.sub(found, &error);  // made by another meanwhile
                making = false;
            }
        }
        if (!next.isOpen()) {
            *why = reasonWhy(error, making);
            return nullptr;
        }
        Reached reached{std::make_shared<const HeldFolder>(std::move(next)), at.path + QList{found},
                        kept_.size() < KeptFolders};
        if (reached.kept) kept_.insert(key, reached);
        at = std::move(reached);
    }
    // On failure current_ is left unchanged; an empty names list makes it the root.
    current_ = std::move(at);
    return current_.held.get();
}

void UnpackFolders::madeFile(const QByteArray& name) { note(current_, name, files_); }

void UnpackFolders::removeMade() {
    // A folder not kept open is reached again from the root, through real
    // folders only; files come mostly folder by folder, so the last one
    // reached so is held while it stays the same.
    QList<QByteArray> againPath;
    HeldFolder again;
    const auto folderOf = [&](const Made& made) -> const HeldFolder* {
        if (made.in.held) return made.in.held.get();
        // again is reopened only when the path differs or the last reopening stopped partway.
        if (againPath != made.in.path || !again.isOpen()) {
            againPath = made.in.path;
            again = HeldFolder();
            for (const QByteArray& name : againPath) {
                again = (again.isOpen() ? again : *root_.held).sub(name);
                if (!again.isOpen()) break;
            }
        }
        return again.isOpen() ? &again : nullptr;
    };
    for (const Made& file : files_)
        if (const HeldFolder* in = folderOf(file); in && in->isAt(file.name, file.device, file.inode))
            in->remove(file.name);
    // Walking backwards reaches each made child folder before the made parent that holds it.
    for (auto it = folders_.crbegin(); it != folders_.crend(); ++it)
        if (const HeldFolder* in = folderOf(*it); in && in->isAt(it->name, it->device, it->inode))
            in->removeFolder(it->name);
    files_.clear();
    folders_.clear();
    madeAtTop_.clear();
    kept_.clear();
    // Until the next reach, madeFile records files against the root.
    current_ = root_;
}
