/*
 * Gives the user words for each file-layer errno: the three borrowed codes and ELOOP get sentences
 * of their own, and every other value gets strerror's text.
 */
#include "platform/files/FileError.h"

#include <cstring>

namespace FileError {

QString text(int error) {
    switch (error) {
        case NotPlain:
            return QStringLiteral(
                "it is not a plain file (a FIFO, a socket or a device), which is never opened");
        case BrokenLink:
            return QStringLiteral("it is a link that leads to no file");
        case LinkLoop:
            return QStringLiteral("it is a link in a chain of links that leads round in a loop");
        case ELOOP:
            return QStringLiteral("it is a link, and no file is made or opened through a link there");
        case EISDIR:
            return QStringLiteral("it is a folder");
        // strerror's bytes are decoded with the local eight-bit encoding.
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

}  // namespace FileError
