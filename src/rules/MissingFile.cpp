/*
 * Works out why no file can be opened at a Windows path. find() maps the path to the host through
 * the drive map, asks what kind of thing stands at the host path and builds one sentence.
 * message() adds advice that depends on whether something other than a file stands there. Each
 * call runs find() again, so it reflects the disk at that moment.
 */
#include "rules/MissingFile.h"

#include "platform/files/Drives.h"
#include "platform/files/PlainFile.h"

namespace MissingFile {
namespace {

// found is true only when something that is not a plain file stands at the name; problem is empty
// when a plain file is there.
struct Finding {
    bool found = false;  // something stands there, though no file
    QString problem;
};

// Only kinds other than a file get a phrase; find() never asks for Nothing or Plain, which fall
// through to the empty text.
QString whatStands(PlainFile::Kind kind) {
    switch (kind) {
        case PlainFile::Kind::Folder:
            return QStringLiteral("a folder");
        case PlainFile::Kind::Fifo:
            return QStringLiteral("a FIFO (a named pipe)");
        case PlainFile::Kind::Socket:
            return QStringLiteral("a socket");
        case PlainFile::Kind::Device:
            return QStringLiteral("a device");
        case PlainFile::Kind::Nothing:
        case PlainFile::Kind::Plain:
            break;
    }
    return {};
}

Finding find(const QString& windowsPath) {
    const QString host = Drives::toHost(windowsPath);
    // An empty host path means the drive letter has no mapping; left(2) names the drive, e.g. "Q:"
    // for "Q:\Games\a.atr".
    if (host.isEmpty())
        return {false, QStringLiteral("%1 cannot be found (its drive %2 is not in the drive map).")
                           .arg(windowsPath, windowsPath.left(2))};
    const PlainFile::Kind kind = PlainFile::kindOf(host);
    // A plain file is no problem: the default Finding has found false and an empty problem.
    if (kind == PlainFile::Kind::Plain) return {};
    if (kind == PlainFile::Kind::Nothing)
        return {false, QStringLiteral("%1 cannot be found (there is no %2).").arg(windowsPath, host)};
    return {true, QStringLiteral("%1 cannot be opened: %2 stands at that name (%3), not a file.")
                      .arg(windowsPath, whatStands(kind), host)};
}

}  // namespace

QString problem(const QString& windowsPath) { return find(windowsPath).problem; }

QString message(const QString& windowsPath) {
    const Finding finding = find(windowsPath);
    // No problem gives no message, so callers can test the result for emptiness alone.
    if (finding.problem.isEmpty()) return {};
    return finding.problem + (finding.found ? QStringLiteral("\n\nCheck the name and try again.")
                                            : QStringLiteral("\n\nIt may have been moved, renamed or "
                                                             "deleted. Check the name and try again."));
}

}  // namespace MissingFile
