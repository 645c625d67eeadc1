#pragma once

#include <QString>
#include <QStringList>

// The converter's command line as the picture capture writes it, unquoted:
// the picture, then "/convert=" and the file to write. Shell splits it at
// blanks and turns each piece that is a full Windows path into a host path,
// so a blank in a folder or file name ("Arcade Games\Mr. Do.jpg") reaches
// us as pieces: the first a host path, the rest the Windows text after it.
// They are put together again here.
namespace ConvertArguments {

struct Paths {
    QString source;  // host paths; both empty when the line is not of that shape
    QString target;
};

Paths parse(const QStringList& arguments);

// The host path that pieces of one path stand for.
QString joined(const QStringList& pieces);

}  // namespace ConvertArguments
