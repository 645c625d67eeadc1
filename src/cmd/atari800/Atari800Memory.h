#pragma once

#include <QString>
#include <QStringList>

// How atari800 is given a machine with a memory size in K: a machine option
// (-atari, -xl, -xe ...) with the extension options of the 400/800 (-c,
// -mosaic, -axlon), or, for the sizes no option carries, MACHINE_TYPE and
// RAM_SIZE in a configuration file of the run. A size atari800 has no way
// to give becomes the nearest it has (the smaller on a tie).
namespace Atari800Memory {

enum class Machine { Atari800, XlXe };

struct Fit {
    int size = 0;             // what atari800 gets, in K (321: the 320 K Compy-Shop)
    QStringList options;      // machine option first
    QStringList configLines;  // empty unless the size needs them
};

Fit fit(Machine machine, int kilobytes);

// What the machine option alone gives (-atari 48 K, -xl 64 K).
Fit standard(Machine machine);

}  // namespace Atari800Memory
