/*
 * Finds the settings folder and keeps one parsed orvalle.ini in a mutex-guarded cache. ini() reads
 * again when the path, modification time or size changes. iniError() calls ini() first so that its
 * code fits the current file, and reload() only marks the cache stale.
 */
#include "platform/settings/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace Settings {
namespace {

struct Cache {
    QMutex mutex;
    QString path;
    QDateTime modified;
    // -1 here, and a null time, stand for a missing file, so a file that appears or vanishes
    // counts as a change.
    qint64 size = -1;
    bool loaded = false;
    int error = 0;
    IniFile ini;
};

Cache& cache() {
    static Cache c;
    return c;
}

}  // namespace

QString folder() {
    QString dir = qEnvironmentVariable("ORVALLE_CONFIG_DIR");
    if (dir.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        dir = (xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : xdg) +
              QStringLiteral("/orvalle");
    }
    dir = QDir::cleanPath(dir);
    // Made once per folder: this is asked for on every path conversion.
    static QString made;
    // made changes only when mkpath succeeds, so a folder that could not be created is tried again
    // on the next call.
    if (made != dir && QDir().mkpath(dir)) made = dir;
    return dir;
}

QString iniPath() { return folder() + QStringLiteral("/orvalle.ini"); }

const IniFile& ini() {
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    const QString path = iniPath();
    const QFileInfo info(path);
    const QDateTime modified = info.exists() ? info.lastModified() : QDateTime();
    const qint64 size = info.exists() ? info.size() : -1;
    if (!c.loaded || c.path != path || c.modified != modified || c.size != size) {
        const bool readHereBefore = c.loaded && c.path == path;
        const IniFile read = IniFile::load(path, &c.error);
        // A failed re-read of a path read before keeps the last good contents; otherwise whatever
        // load returned is taken, even after an error.
        if (c.error == 0 || !readHereBefore) c.ini = read;
        c.path = path;
        c.modified = modified;
        c.size = size;
        c.loaded = true;
    }
    return c.ini;
}

int iniError() {
    ini();
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    return c.error;
}

void reload() {
    Cache& c = cache();
    QMutexLocker lock(&c.mutex);
    c.loaded = false;
}

}  // namespace Settings
