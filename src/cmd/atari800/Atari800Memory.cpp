#include "cmd/atari800/Atari800Memory.h"

#include <QList>
#include <cstdlib>

namespace Atari800Memory {
namespace {

// What a machine option sets besides the memory, so that a configuration
// file standing in for it leaves the same machine.
QStringList configFor(Machine machine, int size) {
    const bool xl = machine == Machine::XlXe;
    QStringList lines{
        xl ? QStringLiteral("MACHINE_TYPE=Atari XL/XE") : QStringLiteral("MACHINE_TYPE=Atari 400/800"),
        QStringLiteral("RAM_SIZE=%1").arg(size),
        QStringLiteral("BUILTIN_BASIC=%1").arg(xl ? 1 : 0),
        QStringLiteral("KEYBOARD_LEDS=0"),
        QStringLiteral("F_KEYS=0"),
        QStringLiteral("1200XL_JUMPER=0"),
        QStringLiteral("BUILTIN_GAME=0"),
        QStringLiteral("KEYBOARD_DETACHED=0")};
    if (!xl) lines << QStringLiteral("MOSAIC_RAM_NUM_BANKS=0") << QStringLiteral("AXLON_RAM_NUM_BANKS=0");
    return lines;
}

Fit option(int size, QStringList options) { return {size, std::move(options), {}}; }

// Every size atari800 can give a machine, in rising order.
QList<Fit> sizes(Machine machine) {
    QList<Fit> all;
    if (machine == Machine::XlXe) {
        for (const int size : {16, 32, 48}) all.append({size, {}, configFor(machine, size)});
        all.append(option(64, {QStringLiteral("-xl")}));
        all.append(option(128, {QStringLiteral("-xe")}));
        all.append({192, {}, configFor(machine, 192)});
        all.append(option(320, {QStringLiteral("-rambo")}));
        all.append(option(321, {QStringLiteral("-320xe")}));
        all.append(option(576, {QStringLiteral("-576xe")}));
        all.append(option(1088, {QStringLiteral("-1088xe")}));
        return all;
    }
    const QString atari = QStringLiteral("-atari");
    for (const int size : {8, 16, 24, 32, 40}) all.append({size, {}, configFor(machine, size)});
    all.append(option(48, {atari}));
    all.append(option(52, {atari, QStringLiteral("-c")}));
    // Mosaic: 48 K and up to 63 banks of 4 K; Axlon: 32 K and 8 to 256 banks of 16 K.
    for (int banks = 2; banks < 64; ++banks)
        all.append(
            option(48 + 4 * banks, {atari, QStringLiteral("-mosaic"), QString::number(48 + 4 * banks)}));
    for (const int banks : {32, 64, 128, 256})  // 8 and 16 banks are Mosaic sizes as well
        all.append(
            option(32 + 16 * banks, {atari, QStringLiteral("-axlon"), QString::number(32 + 16 * banks)}));
    return all;
}

}  // namespace

Fit standard(Machine machine) {
    return machine == Machine::XlXe ? option(64, {QStringLiteral("-xl")})
                                    : option(48, {QStringLiteral("-atari")});
}

Fit fit(Machine machine, int kilobytes) {
    const QList<Fit> all = sizes(machine);
    const Fit* best = nullptr;
    for (const Fit& candidate : all) {
        if (candidate.size == kilobytes) return candidate;
        // 321 stands for a kind of 320 K, not for a size.
        if (candidate.size == 321) continue;
        if (!best || std::abs(candidate.size - kilobytes) < std::abs(best->size - kilobytes))
            best = &candidate;
    }
    return *best;
}

}  // namespace Atari800Memory
