#pragma once

#include <QString>

// Converts a picture (the emulator's screenshot) into the file the target's
// extension names (.jpg: a JPEG), with Qt's own image support. The new file
// is encoded in memory and then written whole, or not at all: a picture
// that cannot be read, or a write that fails, leaves no file and no half
// of one, and an older file of that name stays as it was.
namespace PictureConversion {

struct Result {
    bool ok = false;
    QString problem;  // why not, as one line for the log, when !ok
    QString message;  // the same for the user: which picture, which file, why, and what was kept
};

Result convert(const QString& source, const QString& target);

}  // namespace PictureConversion
