/*
 * Adds zero-width spaces after path separators so a shown path wraps between names, and strips
 * them again.
 */
#include "platform/PathBreaks.h"

namespace PathBreaks {
namespace {

constexpr QChar Break(0x200B);

bool isSeparator(QChar c) { return c == QLatin1Char('\\') || c == QLatin1Char('/'); }

}  // namespace

QString with(const QString& text) {
    if (text.contains(Break)) return text;
    QString shown;
    shown.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        shown += text.at(i);
        // No break at the end or before a blank: "C:\a\" gains one, after "C:\".
        if (isSeparator(text.at(i)) && i + 1 < text.size() && !text.at(i + 1).isSpace()) shown += Break;
    }
    return shown;
}

QString without(const QString& shown) { return QString(shown).remove(Break); }

}  // namespace PathBreaks
