#pragma once

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <optional>

#include "rules/UnpackLimits.h"

class HeldFolder;

// The zip component of the maintenance window: the archive and the folder
// are set first, then Unzip() unpacks the whole archive before it returns.
//
//     ZipExtractor zip;
//     zip.ZipFilename = "D:\\Atari\\__NEW\\game.zip";
//     zip.UnzipToFolder = "D:\\Atari\\__NEW\\";
//     zip.PreservePaths = true;
//     zip.Unzip();
//     if (zip.outcome().complete()) ... // every entry is on disk
//
// Entries are confined to the folder: names that are absolute, carry a
// drive letter or a backslash, climb out with "..", or hold characters a
// Windows name cannot hold (control characters and line breaks among them,
// each reported on stderr) are skipped, and so are links and special
// files. Each file appears whole or not at all (written beside its place
// under a hidden name first); one that cannot be written whole (a full
// drive) is skipped, so the archive does not count as unpacked. An existing
// file is never replaced: one with the same bytes counts as unpacked, any
// other is kept and the entry is skipped. A link, a FIFO, a socket or a
// device at an entry's name is neither written through nor read: the entry
// is skipped. Below the folder, every folder is opened without following a
// link and held, and every file placed relative to it, so that another
// process swapping a folder for a link meanwhile leads nothing elsewhere.
//
// An archive whose entries would flood the drive is not unpacked: when the
// bytes unpacked pass both limits.totalBytes and limits.timesArchiveSize
// times the archive's size, or when less than limits.keepFree would be left
// free on the drive, unpacking stops, every file and folder it made is
// removed again (relative to the held folders), and outcome().skipped holds
// the one line that says why.
class ZipExtractor {
public:
    // Windows path of the zip file to unpack.
    QString ZipFilename;
    // Windows folder to unpack into (with or without its final "\").
    QString UnzipToFolder;
    // Keep the folders of the entries' names; otherwise every file goes
    // straight into UnzipToFolder under its own name.
    bool PreservePaths = false;

    // The bounds of an unpacking; tests make them small.
    UnpackLimits limits;

    struct Outcome {
        int filesWritten = 0;
        // One line per entry left out, "name: reason"; also a damaged archive.
        QStringList skipped;
        // Host paths of the folders made directly in UnzipToFolder.
        QStringList madeFolders;
        // The file that was read as the archive (links followed), so that
        // the one unpacked is the one deleted.
        dev_t archiveDevice = 0;
        ino_t archiveInode = 0;
        bool complete() const { return skipped.isEmpty(); }
    };

    // Unpacks the archive. RuntimeError 53 when the archive is missing, 76
    // when the folder is, 321 when the file cannot be read as a zip archive.
    // A failure part way through leaves what was unpacked until then and is
    // noted in outcome().skipped.
    void Unzip();
    // The same for the archive archiveName of a held folder, unpacked into
    // that folder: both are reached through the hold, never by a path that
    // another process may have swapped meanwhile. ZipFilename and
    // UnzipToFolder name them in messages.
    void Unzip(const HeldFolder& folder, const QByteArray& archiveName);
    const Outcome& outcome() const { return outcome_; }

    // The folder names and file name an entry's name stands for below the
    // destination ("a/b/x.atr" -> a, b, x.atr; "./" -> nothing), or nothing
    // when the name could reach outside it or is no Windows name.
    static std::optional<QStringList> safeComponents(const QString& entryName);

private:
    void unzipFrom(const HeldFolder* held, const QByteArray& archiveName);

    Outcome outcome_;
};
