/*
 * Reads the screenshot, decodes it with Qt's image reader, takes the output format from the
 * target's extension and encodes the picture into a memory buffer; only when all of that has
 * worked does written hand the bytes to WholeFile::Writer. Every failure goes through failed,
 * which makes both the one-line problem for the log and the user's message. When the write fails,
 * written looks at the target's folder to tell a file standing in its place, a missing folder and
 * a full drive apart, with firstMissing naming the outermost folder to make.
 */
#include "cmd/convert/PictureConversion.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "platform/files/PlainFile.h"
#include "platform/files/WholeFile.h"

namespace PictureConversion {
namespace {

// why: what went wrong, as the end of "The picture ... could not be made: ";
// advice: what the user can do about it, or nothing.
Result failed(const QString& target, const QString& problem, const QString& why,
              const QString& advice = QString()) {
    QString message = QStringLiteral("The picture %1 could not be made: %2.\n\n").arg(target, why);
    // Which ending the message gets depends on whether a file of the target's name is there when
    // the message is built.
    message += QFileInfo::exists(target) ? QStringLiteral(
                                               "Nothing was written; the older picture of that name "
                                               "is kept as it was.")
                                         : QStringLiteral("Nothing was written.");
    if (!advice.isEmpty()) message += QLatin1Char(' ') + advice;
    return {false, problem, message};
}

// The outermost folder on the way to `folder` that is not there.
QString firstMissing(const QString& folder) {
    QString missing = folder;
    // Climbs while the folder above is missing, and stops at the root so the walk ends even when
    // nothing exists. For /a/b/c/d with only /a present: /a/b/c, then /a/b, giving /a/b; with
    // /a/b/c present it gives /a/b/c/d itself.
    for (QDir above = QFileInfo(folder).dir(); !above.exists() && !above.isRoot();
         above = QFileInfo(above.path()).dir())
        missing = above.path();
    return missing;
}

Result written(const QString& target, const QByteArray& bytes) {
    WholeFile::Writer file(target);
    // commit is tried only after a whole write; success carries an empty problem and message.
    if (file.write(bytes) && file.commit()) return {true, QString(), QString()};
    const QString problem = QStringLiteral("%1: cannot be written (%2)").arg(target, file.errorString());
    const QString folder = QFileInfo(target).absolutePath();
    // Tested before the missing-folder case, because isDir is false both for a file and for a path
    // that is not there.
    if (QFileInfo::exists(folder) && !QFileInfo(folder).isDir())
        return failed(target, problem, QStringLiteral("%1 is a file, not a folder").arg(folder));
    if (!QFileInfo(folder).isDir()) {
        const QString missing = firstMissing(folder);
        // When only the last folder is missing, firstMissing returns the folder itself and the
        // advice need not name it again.
        return failed(target, problem, QStringLiteral("its folder %1 is not there").arg(folder),
                      missing == folder
                          ? QStringLiteral("Make that folder, then take the picture again.")
                          : QStringLiteral("Make the folder %1, then take the picture again.").arg(missing));
    }
    // Checked after the folder cases, so a full drive is named only when the folder is in order.
    if (file.diskFull())
        return failed(target, problem, QStringLiteral("the drive is full (%1)").arg(file.errorString()),
                      QStringLiteral("Make room on that drive, then take the picture again."));
    return failed(target, problem, QStringLiteral("it cannot be written (%1)").arg(file.errorString()));
}

}  // namespace

Result convert(const QString& source, const QString& target) {
    QFile file;
    // error is filled by PlainFile::open; ENOTDIR, a file where a folder of the path should be,
    // counts as missing like ENOENT.
    if (int error = 0; !PlainFile::open(file, source, &error))
        return error == ENOENT || error == ENOTDIR
                   ? failed(target, QStringLiteral("%1: no such picture").arg(source),
                            QStringLiteral("the screenshot %1 is not there").arg(source))
                   : failed(target,
                            QStringLiteral("%1: cannot be read (%2)").arg(source, FileError::text(error)),
                            QStringLiteral("the screenshot %1 cannot be read (%2)")
                                .arg(source, FileError::text(error)));
    // No format is given, so the reader finds it from the file's content, whatever the source's
    // extension says.
    QImageReader reader(&file);
    const QImage image = reader.read();
    if (image.isNull())
        return failed(target, QStringLiteral("%1: not a picture (%2)").arg(source, reader.errorString()),
                      QStringLiteral("the screenshot %1 cannot be read as a picture (%2)")
                          .arg(source, reader.errorString()));
    // suffix is the text after the last dot: "Mr. Do.JPEG" gives "JPEG", then "jpeg", then "jpg";
    // a name without a dot gives "" and is refused.
    QByteArray format = QFileInfo(target).suffix().toLower().toLatin1();
    if (format == "jpeg") format = "jpg";
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format))
        return failed(
            target, QStringLiteral("%1: no picture format of that name").arg(target),
            QStringLiteral("its name does not end in the extension of a picture format (such as .jpg)"));
    // Encoding into memory first means an encoder failure returns before anything is written at
    // the target.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        return failed(target, QStringLiteral("%1: cannot be encoded (%2)").arg(target, writer.errorString()),
                      QStringLiteral("the screenshot %1 cannot be encoded as that picture (%2)")
                          .arg(source, writer.errorString()));
    return written(target, bytes);
}

}  // namespace PictureConversion
