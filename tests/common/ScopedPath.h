#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// PATH as a test wants it while the object lives: a folder put before the
// rest ("our own programs found on the PATH") or the whole of it replaced.
class ScopedPath {
public:
    enum Mode { Prepend, Replace };
    explicit ScopedPath(const QString& folder, Mode mode = Prepend) : old_(qgetenv("PATH")) {
        const QByteArray encoded = QFile::encodeName(folder);
        qputenv("PATH", mode == Prepend ? encoded + ':' + old_ : encoded);
    }
    ~ScopedPath() { qputenv("PATH", old_); }
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

private:
    QByteArray old_;
};
