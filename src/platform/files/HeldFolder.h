#pragma once

#include <sys/stat.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <utility>

// A folder held open by its descriptor, so that what is done in it stays in
// it. In a folder that another process may change meanwhile (one shared
// without the sticky bit, or any program of the user's), a name looked at
// can be swapped for a link before it is used again; relative to a held
// folder nothing is looked up twice: every folder below the first is opened
// without following a link, and every file is made, renamed and removed
// relative to the folder that holds it. A swap then redirects no write and
// no removal outside.
//
// Names are single components in the host's bytes (QFile::encodeName).
class HeldFolder {
public:
    HeldFolder() = default;  // holds nothing
    ~HeldFolder();
    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;

    // The folder hostPath, links on the way to it followed: the folder the
    // user chose, wherever it is. Holds nothing on failure (*error).
    static HeldFolder open(const QString& hostPath, int* error = nullptr);

    // The folder name in this one, never through a link: ELOOP for a link,
    // ENOTDIR for anything else that is not a folder.
    HeldFolder sub(const QByteArray& name, int* error = nullptr) const;
    // Makes the folder name in this one and holds it; EEXIST when anything
    // stands at the name, a link too.
    HeldFolder make(const QByteArray& name, int* error = nullptr) const;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The host path the folder was reached by, for messages and the names
    // kept per folder; a swap may have taken the folder elsewhere since.
    const QString& path() const { return path_; }
    QString pathOf(const QByteArray& name) const;

    // The folder itself, and what stands at name (a link itself, never
    // what it leads to): 0, or the errno.
    int stat(struct stat* st) const;
    int statAt(const QByteArray& name, struct stat* st) const;

    // Every name in the folder but "." and ".."; *error when it cannot be read.
    QList<QByteArray> names(int* error = nullptr) const;

    // Removes the file name (a link itself, never what it leads to); the
    // folder name when it is empty (a link there stays: ENOTDIR); everything
    // in this folder, the folders in it with all they hold, no link ever
    // followed. 0, or the first errno.
    int remove(const QByteArray& name) const;
    int removeFolder(const QByteArray& name) const;
    int empty() const;

    // Another hold of the same folder, for an owner that outlives this one.
    HeldFolder again(int* error = nullptr) const;
    // Whether what stands at name (a link itself) is still what was made
    // there: the same device and inode. Asked before removing it, so that
    // what another put at the name meanwhile stays.
    bool isAt(const QByteArray& name, dev_t device, ino_t inode) const;
    // For walks that hand a path to another program (a batch line): whether
    // hostPath, links followed, leads to this very folder now (the same
    // device and inode).
    bool leadsHere(const QString& hostPath) const;

private:
    HeldFolder(int fd, QString path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    QString path_;
};
