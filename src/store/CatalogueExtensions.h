#pragma once

#include <QString>

// The file endings the catalogue lists. The test is a substring test on this
// text, not a lookup of the twenty entries: "a", "st" and the empty ending
// qualify too, and the catalogue's existing rows rely on that.
inline const QString CatalogueExtensions =
    QStringLiteral(".lnx,.xfz,.atz,.pro,.atr,.dcm,.bin,.xex,.cas,.xfd,.a26,.a52,.a78,.jag,.msa,.st,.txt,.bas,.lst,.rom");

// extension: as GetFileExtension gives it, without the dot.
inline bool IsCatalogueExtension(const QString& extension) {
    return CatalogueExtensions.contains(extension.toLower());
}
