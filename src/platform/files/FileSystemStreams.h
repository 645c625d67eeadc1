#pragma once

#include <QString>
#include <memory>

class QFile;

namespace WholeFile {
class Writer;
}

namespace FileSystem {

// A text file opened for output: created anew (an existing file is
// replaced), written line by line, each line ending in CR LF, in UTF-8 (the
// host's character set). The lines go to a file beside the target that takes
// the target's name on close() only when every byte reached the disk, so a
// reader never sees half a file and a failed write keeps the old one. Opening
// raises 76 when the folder is missing, 52 for a name Windows cannot hold, 75
// when the target is a folder or read-only. When the writer is destroyed
// without close(), the file is still completed, unless an exception is on its
// way out, in which case nothing is written.
class TextFileWriter {
public:
    explicit TextFileWriter(const QString& path);
    ~TextFileWriter();
    TextFileWriter(const TextFileWriter&) = delete;
    TextFileWriter& operator=(const TextFileWriter&) = delete;

    // The text (which may hold line ends of its own) followed by CR LF.
    void printLine(const QString& text = QString());
    // Completes the file; 75 (or 61 disk full, naming the drive) when it
    // cannot be written whole.
    void close();

private:
    QString path_;
    std::unique_ptr<WholeFile::Writer> file_;
    int exceptionsAtOpen_;
};

// A file opened for binary reading: 53 when missing, 75 for a folder or a
// file that may not be read.
class BinaryFileReader {
public:
    explicit BinaryFileReader(const QString& path);
    ~BinaryFileReader();
    BinaryFileReader(const BinaryFileReader&) = delete;
    BinaryFileReader& operator=(const BinaryFileReader&) = delete;

    qint64 length() const;  // taken when opened
    // Up to size bytes from where the last read stopped; fewer at the end,
    // 0 after it. 75 on a read failure or when closed.
    qint64 read(char* data, qint64 size);
    bool isOpen() const;
    void close();

private:
    std::unique_ptr<QFile> file_;
    qint64 length_ = 0;
};

}  // namespace FileSystem
