#pragma once

#include <QString>

// Writes the demo's Atari folder: a small tree of files of every kind the
// catalogue lists, our own bytes (no real software): the Atari 8-bit, 5200
// and 2600 ones are small programs that an emulator starts, the others carry
// valid headers. Also the folders that the maintenance window's pages name,
// with files to find, and a few entry pictures.
void writeDemoFiles(const QString& atariHostFolder);
