/*
 * Keeps, per host folder path, a map from case-folded names to the folder's real names. One mutex
 * guards the map, and each listing is checked against the folder's stat state before use. lookUp()
 * reads a folder only when the folder is new to the cache or its state differs, and evicts the
 * least recently used listings beyond KeptFolders. adding(), marked(), renaming() and added() are
 * called around a creation as the header orders them. They either fold this process's own new name
 * into the listing or drop the listing when the state shows another change.
 */
#include "platform/files/FolderNames.h"

#include <sys/stat.h>

#include <QFile>
#include <QHash>
#include <QMutex>
#include <utility>

#include "platform/files/HeldFolder.h"

namespace FolderNames {
namespace {

// Folders kept at once; the least recently used one goes first.
constexpr int KeptFolders = 16;

struct Listing {
    // This state stays default-zero when the folder could not be read, so it differs from the
    // folder's live state and a later look reads the folder again.
    State state;
    // Names by their case-folded form; empty when two names share one.
    QHash<QString, QString> names;
    // Holds the cache clock's value at the last look or insertion; the smallest value is evicted
    // first.
    quint64 used = 0;
};

struct Cache {
    QMutex mutex;
    QHash<QString, Listing> listings;
    quint64 clock = 0;
};

Cache& cache() {
    static Cache c;
    return c;
}

bool stateOf(const struct stat& st, State* state) {
    if (!S_ISDIR(st.st_mode)) return false;
    *state = {st.st_dev, st.st_ino, st.st_mtim, st.st_size, st.st_nlink};
    return true;
}

// The folder as held, or as its path leads now.
bool stateOf(const QString& hostFolder, const HeldFolder* held, State* state) {
    struct stat st;
    const bool seen =
        held ? held->stat(&st) == 0 : ::stat(QFile::encodeName(hostFolder).constData(), &st) == 0;
    return seen && stateOf(st, state);
}

// Every field must match, down to the nanoseconds of the modification time; any difference counts
// as a change.
bool same(const State& a, const State& b) {
    return a.device == b.device && a.inode == b.inode && a.modified.tv_sec == b.modified.tv_sec &&
           a.modified.tv_nsec == b.modified.tv_nsec && a.size == b.size && a.links == b.links;
}

void insert(Listing& listing, const QString& name) {
    const QString folded = name.toCaseFolded();
    const auto it = listing.names.constFind(folded);
    // The first spelling wins. A different spelling under the same folded key, such as "Game.atr"
    // then "GAME.ATR", blanks the entry so lookups report none, and any further spelling keeps it
    // blank; repeating the same spelling changes nothing.
    if (it == listing.names.cend())
        listing.names.insert(folded, name);
    else if (it.value() != name)
        listing.names[folded] = QString();
}

// The state is taken from the folder that is read, before its names are:
// a change while they are read makes the listing stale at once.
Listing read(const QString& hostFolder, const HeldFolder* held) {
    HeldFolder opened;
    if (!held) {
        // The local HeldFolder lives until the function returns, so held stays valid for every use
        // below.
        opened = HeldFolder::open(hostFolder);
        held = &opened;
    }
    Listing listing;
    struct stat st;
    // An unreadable folder yields an empty listing with zero state, and the caller caches it all
    // the same.
    if (!held->isOpen() || held->stat(&st) != 0 || !stateOf(st, &listing.state)) return listing;
    for (const QByteArray& name : held->names()) insert(listing, QFile::decodeName(name));
    return listing;
}

void makeRoom(Cache& c) {
    while (c.listings.size() > KeptFolders) {
        auto oldest = c.listings.begin();
        for (auto it = c.listings.begin(); it != c.listings.end(); ++it)
            if (it->used < oldest->used) oldest = it;
        c.listings.erase(oldest);
    }
}

QString lookUp(const QString& hostFolder, const HeldFolder* held, const QString& name) {
    State now;
    // The folder is stated before the lock is taken; a folder that cannot be stated is not cached
    // and gives no match.
    if (!stateOf(hostFolder, held, &now)) return {};
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    auto it = c.listings.find(hostFolder);
    if (it == c.listings.end() || !same(it->state, now)) {
        Listing listing = read(hostFolder, held);
        it = c.listings.insert(hostFolder, std::move(listing));
        // The fresh listing is stamped before makeRoom so it is the newest and is not evicted; it
        // is looked up again because erasing may invalidate the iterator.
        it->used = ++c.clock;
        makeRoom(c);
        it = c.listings.find(hostFolder);
    }
    it->used = ++c.clock;
    // An absent name and an ambiguous one both give an empty string.
    return it->names.value(name.toCaseFolded());
}

// The cache's key for the folder that holds hostPath.
QString folderOf(const QString& hostPath, const HeldFolder* held) {
    if (held) return held->path();
    const qsizetype slash = hostPath.lastIndexOf(QLatin1Char('/'));
    // For "/a/b" the key is "/a", for "/b" it is "/", and a path without a slash gives an empty
    // key.
    return slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : hostPath.left(slash);
}

}  // namespace

QString match(const QString& hostFolder, const QString& name) { return lookUp(hostFolder, nullptr, name); }

QString match(const HeldFolder& folder, const QString& name) { return lookUp(folder.path(), &folder, name); }

QByteArray find(const HeldFolder& folder, const QString& name) {
    const QByteArray exact = QFile::encodeName(name);
    struct stat st;
    // The exact name is tried first with statAt, which does not follow links, so even a dangling
    // link counts as standing there.
    if (folder.statAt(exact, &st) == 0) return exact;
    const QString other = match(folder, name);
    return other.isEmpty() ? exact : QFile::encodeName(other);
}

void adding(const QString& hostPath, const HeldFolder* folder) {
    const QString key = folderOf(hostPath, folder);
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    const auto it = c.listings.find(key);
    if (it == c.listings.end()) return;
    State now;
    // If the folder differs from the state it was read in, another change happened and the listing
    // is dropped; otherwise the listing stays so that added() can extend it.
    if (!stateOf(key, folder, &now) || !same(it->state, now)) c.listings.erase(it);
}

Mark marked(const QString& hostPath, const HeldFolder* folder) {
    const QString key = folderOf(hostPath, folder);
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    State now;
    // With no listing kept, the empty Mark makes renaming() drop any listing read in the meantime.
    if (!c.listings.contains(key) || !stateOf(key, folder, &now)) return std::nullopt;
    return now;
}

void renaming(const QString& hostPath, const Mark& since, const HeldFolder* folder) {
    const QString key = folderOf(hostPath, folder);
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    const auto it = c.listings.find(key);
    if (it == c.listings.end()) return;
    // Our temporary file was the last change we made; any since is another's.
    State now;
    // The listing is dropped unless the folder stands exactly as it did at marked(), since any
    // difference is a change this process did not make.
    if (!since || !stateOf(key, folder, &now) || !same(*since, now)) c.listings.erase(it);
}

void added(const QString& hostPath, const HeldFolder* folder) {
    const QString key = folderOf(hostPath, folder);
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    const auto it = c.listings.find(key);
    if (it == c.listings.end()) return;
    State now;
    // A folder that can no longer be stated is dropped rather than updated.
    if (!stateOf(key, folder, &now)) {
        c.listings.erase(it);
        return;
    }
    // The name after the last slash is folded in, and the new state is adopted so this process's
    // own change does not make the listing stale.
    insert(*it, hostPath.mid(hostPath.lastIndexOf(QLatin1Char('/')) + 1));
    it->state = now;
}

}  // namespace FolderNames
