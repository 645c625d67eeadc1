#pragma once

#include <QStringList>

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

// FileName1 of the rows of one TabNumber, in order, read through a
// connection of its own (only committed rows are seen).
inline QStringList fileNamesOfTab(int tab) {
    QStringList out;
    Catalogue db;
    sqlite::Statement st(db.connection(),
                         "SELECT FileName1 FROM Programs WHERE TabNumber = ? ORDER BY FileName1");
    st.bindAll(tab);
    while (st.step()) out << st.value(0).toString();
    return out;
}
