#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// Zip archives written by the tests themselves, hostile names included, and
// what an unpacking left on disk.
namespace ZipTest {

inline QByteArray readAll(const QString& hostPath) {
    QFile file(hostPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every path under a host folder, relative to it and sorted; links end in "@".
inline QStringList treeOf(const QString& hostFolder) {
    QStringList paths;
    QDirIterator it(hostFolder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        paths.append(QDir(hostFolder).relativeFilePath(it.filePath()) +
                     (it.fileInfo().isSymLink() ? "@" : ""));
    }
    paths.sort();
    return paths;
}

struct Entry {
    enum Kind { File, Folder, Symlink };
    QByteArray name;  // as stored in the archive, unchecked
    QByteArray data;  // a file's bytes, or a link's target
    Kind kind = File;
};

inline Entry file(const char* name, const QByteArray& data) { return {name, data, Entry::File}; }
inline Entry folder(const char* name) { return {name, {}, Entry::Folder}; }
inline Entry symlink(const char* name, const char* target) { return {name, target, Entry::Symlink}; }

// Writes a zip archive to a host path and returns the path.
inline QString write(const QString& hostPath, const std::vector<Entry>& entries) {
    QDir().mkpath(QFileInfo(hostPath).absolutePath());
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    if (archive_write_open_filename(zip, QFile::encodeName(hostPath).constData()) != ARCHIVE_OK)
        throw std::runtime_error(archive_error_string(zip));
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name.constData());
        if (e.kind == Entry::Folder) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else if (e.kind == Entry::Symlink) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, e.data.constData());
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, e.data.size());
        }
        archive_write_header(zip, entry);
        if (e.kind == Entry::File && !e.data.isEmpty())
            archive_write_data(zip, e.data.constData(), size_t(e.data.size()));
        archive_entry_free(entry);
    }
    archive_write_close(zip);
    archive_write_free(zip);
    return hostPath;
}

// The bytes of a zip archive, to put into another one.
inline QByteArray bytes(const QString& scratchHostPath, const std::vector<Entry>& entries) {
    QFile f(write(scratchHostPath, entries));
    f.open(QIODevice::ReadOnly);
    const QByteArray all = f.readAll();
    f.close();
    QFile::remove(scratchHostPath);
    return all;
}

}  // namespace ZipTest
