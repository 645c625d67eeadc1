#pragma once

#include <QByteArrayView>
#include <QString>
#include <string_view>

// The file endings the catalogue lists. The test is a substring test on this
// text, not a lookup of the twenty entries: "a", "st" and the empty ending
// qualify too, and the catalogue's existing rows rely on that.
inline constexpr std::string_view CatalogueExtensionsText =
    ".lnx,.xfz,.atz,.pro,.atr,.dcm,.bin,.xex,.cas,.xfd,.a26,.a52,.a78,.jag,.msa,.st,.txt,.bas,.lst,.rom";
inline const QString CatalogueExtensions = QString::fromLatin1(CatalogueExtensionsText);

// extension: as GetFileExtension gives it, without the dot.
inline bool IsCatalogueExtension(const QString& extension) {
    return CatalogueExtensions.contains(extension.toLower());
}

// The same test on a whole path in UTF-8, whose extension is what follows its
// last dot (the whole path without one), as GetFileExtension takes it.
inline bool HasCatalogueExtension(QByteArrayView utf8Path) {
    const qsizetype dot = utf8Path.lastIndexOf('.');
    const QByteArrayView extension = dot < 0 ? utf8Path : utf8Path.sliced(dot + 1);
    char lower[CatalogueExtensionsText.size()];
    for (qsizetype i = 0; i < extension.size(); ++i) {
        const auto c = static_cast<unsigned char>(extension[i]);
        if (c >= 0x80)  // lower-casing beyond ASCII can make ASCII (the Kelvin sign)
            return IsCatalogueExtension(QString::fromUtf8(extension));
        if (i < qsizetype(sizeof lower)) lower[i] = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    if (extension.size() > qsizetype(sizeof lower)) return false;
    return CatalogueExtensionsText.find(std::string_view(lower, std::size_t(extension.size()))) !=
           std::string_view::npos;
}
