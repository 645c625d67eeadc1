#pragma once

#include <QString>

// Writes the demo's Atari folder: a small tree of tiny files of every kind the
// catalogue lists, with valid headers and our own bytes (no real software),
// and a few entry pictures.
void writeDemoFiles(const QString& atariHostFolder);
