#include "cmd/convert/PictureConversion.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include "platform/WholeFile.h"

namespace PictureConversion {

QByteArray encoded(const QString& source, const QString& target, QString* problem) {
    if (!QFileInfo(source).isFile()) {
        *problem = QStringLiteral("%1: no such picture").arg(source);
        return {};
    }
    QImageReader reader(source);
    const QImage image = reader.read();
    if (image.isNull()) {
        *problem = QStringLiteral("%1: not a picture (%2)").arg(source, reader.errorString());
        return {};
    }
    QByteArray format = QFileInfo(target).suffix().toLower().toLatin1();
    if (format == "jpeg") format = "jpg";
    if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
        *problem = QStringLiteral("%1: no picture format of that name").arg(target);
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        *problem = QStringLiteral("%1: cannot be encoded (%2)").arg(target, writer.errorString());
        return {};
    }
    return bytes;
}

QString writeWhole(const QString& target, const QByteArray& bytes) {
    WholeFile::Writer file(target);
    if (file.write(bytes) && file.commit()) return {};
    return QStringLiteral("%1: cannot be written (%2)").arg(target, file.errorString());
}

Result convert(const QString& source, const QString& target) {
    Result result;
    const QByteArray bytes = encoded(source, target, &result.problem);
    if (bytes.isEmpty()) return result;
    result.problem = writeWhole(target, bytes);
    result.ok = result.problem.isEmpty();
    return result;
}

}  // namespace PictureConversion
