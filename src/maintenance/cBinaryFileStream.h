#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

class HeldFolder;

// Reads one file front to back in chunks of the caller's size. Paths are
// Windows paths, resolved through the drive map. While a file is open other
// programs may read it but not write it (an advisory shared lock: a program
// that takes the exclusive lock for writing is kept out, and a file held under
// such a lock cannot be opened here).
//
// Errors are RuntimeError with the platform's numbers: opening raises 53 (file
// not found), 76 (path not found), 70 (locked by another program), 75 (no
// access, a folder, a pipe or device) or 6 (longer than 2,147,483,647 bytes); Read raises 52 on a
// stream whose file is not open while bytes remain, 6 when the position plus
// the size would pass the 32-bit range, 5 for a negative size, 62 when the
// file has become shorter than it was at opening, 57 on a device error.
class cBinaryFileStream {
public:
    cBinaryFileStream();
    ~cBinaryFileStream();
    cBinaryFileStream(const cBinaryFileStream&) = delete;
    cBinaryFileStream& operator=(const cBinaryFileStream&) = delete;

    // The path last assigned.
    QString file() const;
    // Closes any open file, then opens sFile for reading. The read count is
    // not restarted; pass pInitial to the first Read.
    void file(const QString& sFile);
    // The same for a folder walker that holds the file's folder: sFile
    // becomes the path, and name is opened relative to the held folder.
    void fileAt(const QString& sFile, const HeldFolder& folder, const QString& name);

    // The length taken when the file was opened.
    std::int32_t Length() const;

    // Places the next bytes at the front of buffer and returns their count:
    // readSize while more than readSize bytes remain, then the rest (the
    // elements of buffer beyond it keep their values), then 0, which closes
    // the file. pInitial restarts the count of delivered bytes; it never moves
    // the file's read position. buffer grows to readSize when it is shorter.
    std::int32_t Read(QByteArray& buffer, std::int32_t readSize, bool pInitial = false);

    // Closes the file if one is open.
    void Dispose();

private:
    // Takes the opened descriptor fd as the stream's file, or closes it and raises.
    void take(int fd);

    QString FilePath;
    int FileNumber = -1;  // host descriptor, -1 while no file is open
    std::int32_t FileLength = 0;
    std::int32_t Position = 0;  // bytes delivered since the last restart
};
