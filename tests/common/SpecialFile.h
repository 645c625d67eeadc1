#pragma once

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>

// What may stand at a name where a plain file is wanted, as other programs
// of the user's leave it.
enum class Special { Fifo, Socket, Device, Folder, LinkToDevZero };

inline const char* nameOf(Special kind) {
    switch (kind) {
        case Special::Fifo:
            return "a FIFO";
        case Special::Socket:
            return "a socket";
        case Special::Device:
            return "a device node";
        case Special::Folder:
            return "a folder";
        case Special::LinkToDevZero:
            return "a link to /dev/zero";
    }
    return "?";
}

// Makes kind at hostPath; false when it cannot be made here (a device node
// needs the super-user).
inline bool makeSpecial(Special kind, const QString& hostPath) {
    const QByteArray path = QFile::encodeName(hostPath);
    switch (kind) {
        case Special::Fifo:
            return ::mkfifo(path.constData(), 0644) == 0;
        case Special::Device:  // as /dev/null
            return ::mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        case Special::Folder:
            return QDir().mkdir(hostPath);
        case Special::LinkToDevZero:
            return ::symlink("/dev/zero", path.constData()) == 0;
        case Special::Socket: {
            // The socket's name stays when the socket is closed.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
            const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            return bound;
        }
    }
    return false;
}

// The file type at hostPath, links not followed (S_IFIFO ...), 0 when
// nothing is there.
inline mode_t typeAt(const QString& hostPath) {
    struct stat st {};
    return ::lstat(QFile::encodeName(hostPath).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

inline mode_t typeOf(Special kind) {
    switch (kind) {
        case Special::Fifo:
            return S_IFIFO;
        case Special::Socket:
            return S_IFSOCK;
        case Special::Device:
            return S_IFCHR;
        case Special::Folder:
            return S_IFDIR;
        case Special::LinkToDevZero:
            return S_IFLNK;
    }
    return 0;
}

inline constexpr Special AllSpecials[] = {Special::Fifo, Special::Socket, Special::Device, Special::Folder,
                                          Special::LinkToDevZero};
