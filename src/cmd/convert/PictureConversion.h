#pragma once

#include <QByteArray>
#include <QString>

// Converts a picture (the emulator's screenshot) into the file the target's
// extension names (.jpg: a JPEG), with Qt's own image support. The new file
// is encoded in memory and then written whole, or not at all: a picture
// that cannot be read, or a write that fails, leaves no file and no half
// of one, and an older file of that name stays as it was.
namespace PictureConversion {

struct Result {
    bool ok = false;
    QString problem;  // why not, as one line, when !ok
};

// The target's bytes in the format its extension names; empty with *problem
// set when the source is no picture or the format is unknown.
QByteArray encoded(const QString& source, const QString& target, QString* problem);

// Writes the bytes as the whole file target; the reason when it failed.
QString writeWhole(const QString& target, const QByteArray& bytes);

Result convert(const QString& source, const QString& target);

}  // namespace PictureConversion
