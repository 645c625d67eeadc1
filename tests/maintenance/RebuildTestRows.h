#pragma once

#include "store/Catalogue.h"

// A Programs row as a scan for grid row `tab` would have added it, for tests
// that check which rows a rebuild keeps.
inline void addScannedRow(int tab, const QString& category, const QString& name) {
    NewProgram row;
    row.tabNumber = tab;
    row.category = category;
    row.name = name;
    row.fileName1 = "D:\\Atari\\Games\\" + name + ".ATR";
    Catalogue().addProgram(row);
}
