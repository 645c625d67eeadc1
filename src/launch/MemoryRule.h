#pragma once

#include <QString>
#include <optional>

// The memory limits of the machine types: at most 48 K for the 400/800
// machines (types 0 and 1), at least 64 K for XL/XE (type 2).
namespace MemoryRule {

// The number at the start of a text as the platform's Val reads it: blanks
// are skipped, reading stops at the first character that cannot belong to a
// number, 0 when there is none ("320 K (compy)" gives 320).
double leadingNumber(const QString& text);

struct Adjustment {
    QString text;  // the text cmbRAM shows
    int item;      // the item cmbRAM selects
};

// The memory choice a machine type forces on the shown memory text; nothing
// when the memory fits.
std::optional<Adjustment> adjustmentFor(int machineType, const QString& ramText);

}  // namespace MemoryRule
