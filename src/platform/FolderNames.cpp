/*
 * Keeps case-folded name maps for up to 16 host folders behind one mutex. match rereads a folder
 * only when its device, inode or modification time differs from the stamp taken when it was read.
 * adding and added bracket this process's own creations: adding drops a kept listing that someone
 * else changed, and added inserts the new name and restamps the listing, so the process's own
 * change does not force a reread. When the cache is full, the listing with the smallest use
 * counter goes first.
 */
#include "platform/FolderNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QHash>
#include <QMutex>
#include <utility>

namespace FolderNames {
namespace {

// Folders kept at once; the least recently used one goes first.
constexpr int KeptFolders = 16;

// A snapshot of one folder: the stat fields that show whether it has changed since it was read,
// plus the clock value of its last use.
struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    // Names by their case-folded form; empty when two names share one.
    QHash<QString, QString> names;
    quint64 used = 0;
};

struct Cache {
    QMutex mutex;
    QHash<QString, Listing> listings;
    // Stamps each use; a larger value means more recently used.
    quint64 clock = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

// Fails for a missing path or a non-folder, so match answers empty and nothing is cached.
bool statFolder(const QString& hostFolder, struct stat* st) {
    return ::stat(QFile::encodeName(hostFolder).constData(), st) == 0 && S_ISDIR(st->st_mode);
}

// Nanoseconds are compared too, so two changes within one second are still told apart.
bool unchanged(const Listing& listing, const struct stat& st) {
    return listing.device == st.st_dev && listing.inode == st.st_ino &&
           listing.modified.tv_sec == st.st_mtim.tv_sec && listing.modified.tv_nsec == st.st_mtim.tv_nsec;
}

void stamp(Listing& listing, const struct stat& st) {
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.modified = st.st_mtim;
}

// A second name with the same folded form marks the key as ambiguous. For example, "Game.atr" then
// "GAME.ATR" leave an empty value, so match returns empty. The identical name inserted twice
// changes nothing.
void insert(Listing& listing, const QString& name) {
    const QString folded = name.toCaseFolded();
    const auto it = listing.names.constFind(folded);
    if (it == listing.names.cend())
        listing.names.insert(folded, name);
    else if (it.value() != name)
        listing.names[folded] = QString();
}

// st is taken before the names are read, so a change while they are read
// makes the listing stale at once.
Listing read(const QString& hostFolder, const struct stat& st) {
    Listing listing;
    stamp(listing, st);
    if (DIR* dir = ::opendir(QFile::encodeName(hostFolder).constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const char* name = entry->d_name;
            // Skips the "." and ".." entries.
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            insert(listing, QFile::decodeName(name));
        }
        ::closedir(dir);
    }
    return listing;
}

// Runs after each single insert, so the size is at most 17 here and at most one listing is
// dropped, never the one just inserted, which holds the newest counter.
void makeRoom(Cache& c) {
    while (c.listings.size() > KeptFolders) {
        auto oldest = c.listings.begin();
        for (auto it = c.listings.begin(); it != c.listings.end(); ++it)
            if (it->used < oldest->used) oldest = it;
        c.listings.erase(oldest);
    }
}

QString folderOf(const QString& hostPath) {
    const qsizetype slash = hostPath.lastIndexOf(QLatin1Char('/'));
    // For example, "/a/b.txt" gives "/a", "/b.txt" gives "/", and "b.txt" gives an empty folder,
    // which match can never stat and so never keeps.
    return slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : hostPath.left(slash);
}

}  // namespace

QString match(const QString& hostFolder, const QString& name) {
    struct stat st;
    if (!statFolder(hostFolder, &st)) return {};
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    auto it = c.listings.find(hostFolder);
    // A missing or stale listing is reread, and the stat taken before locking becomes its stamp.
    if (it == c.listings.end() || !unchanged(*it, st)) {
        Listing listing = read(hostFolder, st);
        listing.used = ++c.clock;
        c.listings.insert(hostFolder, std::move(listing));
        makeRoom(c);
        // Looked up again because inserting and erasing can invalidate the iterator.
        it = c.listings.find(hostFolder);
    }
    it->used = ++c.clock;
    // Empty when no name, or an ambiguous one, has this folded form.
    return it->names.value(name.toCaseFolded());
}

void adding(const QString& hostPath) {
    const QString folder = folderOf(hostPath);
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    const auto it = c.listings.find(folder);
    if (it == c.listings.end()) return;
    struct stat st;
    // Kept only while the folder is unchanged since it was read; otherwise the next match rereads
    // it.
    if (!statFolder(folder, &st) || !unchanged(*it, st)) c.listings.erase(it);
}

void added(const QString& hostPath) {
    const QString folder = folderOf(hostPath);
    const qsizetype slash = hostPath.lastIndexOf(QLatin1Char('/'));
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    const auto it = c.listings.find(folder);
    if (it == c.listings.end()) return;
    struct stat st;
    // A folder that can no longer be stat'ed as a folder loses its listing.
    if (!statFolder(folder, &st)) {
        c.listings.erase(it);
        return;
    }
    insert(*it, hostPath.mid(slash + 1));
    // Restamped, so this process's own creation does not make the listing stale.
    stamp(*it, st);
}

}  // namespace FolderNames
