/*
 * Text output is written line by line through a WholeFile::Writer that replaces the target only on
 * commit, and binary input is read from a regular file through PlainFile. Both raise the
 * platform's numbered errors through the internal helpers. Both drop their handle once closed or
 * failed, so later calls raise or do nothing.
 */
#include "platform/files/FileSystemStreams.h"

#include <QFile>
#include <cstdio>
#include <exception>

#include "platform/RuntimeError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FileSystemInternal.h"
#include "platform/files/PlainFile.h"
#include "platform/files/UserAccess.h"
#include "platform/files/WholeFile.h"

namespace FileSystem {

using namespace internal;

// Counting the exceptions in flight at construction lets the destructor tell stack unwinding from
// a normal end, even when the writer itself lives inside a catch handler.
TextFileWriter::TextFileWriter(const QString& path)
    : path_(path), exceptionsAtOpen_(std::uncaught_exceptions()) {
    const QString host = newEntryHostPath(path);
    struct stat st;
    // An existing target must be a writable regular file; a folder or read-only file raises
    // PathFileAccessError before anything is created.
    if (statHost(host, &st) && (S_ISDIR(st.st_mode) || !UserAccess::writable(st)))
        raise(ErrorNumber::PathFileAccessError);
    file_ = std::make_unique<WholeFile::Writer>(host);
    if (const int error = file_->error()) {
        file_.reset();
        raiseWriteFailure(path, error);
    }
}

TextFileWriter::~TextFileWriter() {
    if (!file_) return;
    if (std::uncaught_exceptions() > exceptionsAtOpen_) {
        file_->cancel();
        return;
    }
    // A destructor cannot throw, so a failed commit is only reported on stderr.
    if (!file_->commit())
        std::fprintf(stderr, "orvalle: could not write %s: %s\n", qPrintable(file_->targetPath()),
                     qPrintable(file_->errorString()));
}

void TextFileWriter::printLine(const QString& text) {
    if (!file_) raise(ErrorNumber::InvalidProcedureCall);
    if (!file_->write(text.toUtf8() + "\r\n")) {
        // The writer is moved out first so it is dropped whatever the error; any later printLine
        // then raises InvalidProcedureCall, and close() and the destructor do nothing.
        const std::unique_ptr<WholeFile::Writer> file = std::move(file_);
        raiseWriteFailure(path_, file->error());
    }
}

void TextFileWriter::close() {
    if (!file_) return;
    // The writer is taken out before committing, so a second close() or the destructor does
    // nothing even when the commit fails.
    const std::unique_ptr<WholeFile::Writer> file = std::move(file_);
    if (!file->commit()) raiseWriteFailure(path_, file->error());
}

BinaryFileReader::BinaryFileReader(const QString& path) {
    const QString host = hostPath(path);
    struct stat st;
    // Any stat failure is reported as FileNotFound; a folder or special file is reported as
    // PathFileAccessError.
    if (!statHost(host, &st)) raise(ErrorNumber::FileNotFound);
    if (!S_ISREG(st.st_mode)) raise(ErrorNumber::PathFileAccessError);
    // Opened without blocking: a FIFO put in the file's place meanwhile is
    // refused, never waited on.
    file_ = std::make_unique<QFile>();
    if (!PlainFile::open(*file_, host)) {
        file_.reset();
        raise(ErrorNumber::PathFileAccessError);
    }
    // The size is read once here; a file that grows later does not change length().
    length_ = file_->size();
}

BinaryFileReader::~BinaryFileReader() = default;

qint64 BinaryFileReader::length() const { return length_; }

qint64 BinaryFileReader::read(char* data, qint64 size) {
    if (!file_) raise(ErrorNumber::PathFileAccessError);
    qint64 total = 0;
    // QFile may return fewer bytes than asked, so reads repeat until size is reached or a 0 marks
    // the end.
    while (total < size) {
        const qint64 n = file_->read(data + total, size - total);
        if (n < 0) raise(ErrorNumber::PathFileAccessError);
        if (n == 0) break;
        total += n;
    }
    return total;
}

bool BinaryFileReader::isOpen() const { return file_ != nullptr; }

void BinaryFileReader::close() { file_.reset(); }

}  // namespace FileSystem
