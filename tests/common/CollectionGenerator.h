#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Writes a made-up collection of Atari files for tests and benchmarks: nested
// folders (category, initial letter, now and then a third level), the sizes
// real collections have (single- and enhanced-density disk images with valid
// ATR headers, small executables with XEX segment headers, cartridge and
// cassette images, a few multi-megabyte images), and names with parentheses,
// commas and endings in mixed case. All bytes are pseudo-random filler from
// the seed, so the same options give the same tree on every machine.
namespace CollectionGenerator {

struct Options {
    int fileCount = 6000;
    quint64 seed = 1;
    int largeFiles = -1;  // -1: one per 400 files
};

struct File {
    QString relativePath;  // "/"-separated, below the target folder
    qint64 size = 0;
};

// Creates the files under hostFolder (created if missing) and returns them in
// the order written. 6000 files come to about 840 MB.
QList<File> generate(const QString& hostFolder, const Options& options = {});

}  // namespace CollectionGenerator
