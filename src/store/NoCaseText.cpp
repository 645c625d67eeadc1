#include "store/NoCaseText.h"

#include <sqlite3.h>

#include <QList>
#include <memory>

namespace NoCaseText {
namespace {

// A character's folded form, and the letter that leads the primary order
// (0: a combining mark, which the primary order passes over).
struct Entry {
    char32_t folded;
    char32_t base;
};

bool isMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// The folded character without its accents: its canonical decomposition's
// first character, as long as the rest of it is combining marks.
char32_t baseOf(char32_t c) {
    if (isMark(c)) return 0;
    for (int depth = 0; depth < 4 && QChar::decompositionTag(c) == QChar::Canonical; ++depth) {
        if (c >= 0xAC00 && c <= 0xD7A3) break;  // Hangul syllables decompose into letters, not accents
        const QString parts = QChar::decomposition(c);
        if (parts.isEmpty()) break;
        const QList<uint> codePoints = parts.toUcs4();
        bool accentsOnly = true;
        for (qsizetype i = 1; i < codePoints.size(); ++i) accentsOnly = accentsOnly && isMark(codePoints[i]);
        if (!accentsOnly) break;
        c = QChar::toCaseFolded(char32_t(codePoints[0]));
    }
    return c;
}

Entry computeEntry(char32_t c) {
    char32_t folded = QChar::toCaseFolded(c);
    // Folding keeps every text's length in UTF-16 (no character folds across
    // the 0xFFFF line today; one that did would be kept as it is).
    if ((c < 0x10000) != (folded < 0x10000)) folded = c;
    return {folded, baseOf(folded)};
}

const Entry* bmpTable() {
    static const std::unique_ptr<Entry[]> table = [] {
        auto t = std::make_unique<Entry[]>(0x10000);
        for (char32_t c = 0; c < 0x10000; ++c)
            t[c] = c < 0x80 ? Entry{c >= 'A' && c <= 'Z' ? c + 32 : c, c >= 'A' && c <= 'Z' ? c + 32 : c}
                            : computeEntry(c);
        return t;
    }();
    return table.get();
}

Entry entryOf(char32_t c) { return c < 0x10000 ? bmpTable()[c] : computeEntry(c); }

// Reads UTF-8 one code point at a time; a byte that does not start a
// well-formed sequence stands for itself as U+DC80..U+DCFF.
class Utf8Cursor {
public:
    Utf8Cursor(const unsigned char* p, const unsigned char* end) : p_(p), end_(end) {}
    bool atEnd() const { return p_ == end_; }

    char32_t next() {
        const unsigned char lead = *p_;
        int length = 0;
        char32_t c = 0;
        char32_t least = 0;
        if (lead < 0x80) {
            ++p_;
            return lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, least = 0x10000;
        }
        if (length == 0 || end_ - p_ < length) return invalid();
        for (int i = 1; i < length; ++i) {
            if ((p_[i] & 0xC0) != 0x80) return invalid();
            c = (c << 6) | (p_[i] & 0x3F);
        }
        if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return invalid();
        p_ += length;
        return c;
    }

private:
    char32_t invalid() { return 0xDC00 + *p_++; }
    const unsigned char* p_;
    const unsigned char* end_;
};

bool nextBase(Utf8Cursor& cursor, char32_t& base) {
    while (!cursor.atEnd()) {
        base = entryOf(cursor.next()).base;
        if (base != 0) return true;
    }
    return false;
}

int compareRest(const unsigned char* a, const unsigned char* aEnd, const unsigned char* b,
                const unsigned char* bEnd) {
    // Primary: letters without accents, marks passed over.
    Utf8Cursor x(a, aEnd), y(b, bEnd);
    for (;;) {
        char32_t bx = 0, by = 0;
        const bool hasX = nextBase(x, bx);
        const bool hasY = nextBase(y, by);
        if (!hasX || !hasY) {
            if (hasX != hasY) return hasX ? 1 : -1;
            break;
        }
        if (bx != by) return bx < by ? -1 : 1;
    }
    // Secondary: the folded characters themselves.
    Utf8Cursor u(a, aEnd), v(b, bEnd);
    while (!u.atEnd() && !v.atEnd()) {
        const char32_t fu = entryOf(u.next()).folded;
        const char32_t fv = entryOf(v.next()).folded;
        if (fu != fv) return fu < fv ? -1 : 1;
    }
    return u.atEnd() == v.atEnd() ? 0 : (u.atEnd() ? -1 : 1);
}

int collate(void*, int aSize, const void* a, int bSize, const void* b) {
    return compareUtf8(static_cast<const char*>(a), aSize, static_cast<const char*>(b), bSize);
}

}  // namespace

QString fold(const QString& text) {
    const qsizetype size = text.size();
    const QChar* in = text.constData();
    qsizetype i = 0;
    // Most folded names are new texts of the same length; find the first
    // character that changes, and give back the text itself when none does.
    for (; i < size; ++i) {
        const char16_t u = in[i].unicode();
        if (u < 0x80 ? (u >= 'A' && u <= 'Z') : (QChar::isSurrogate(u) || bmpTable()[u].folded != u)) break;
    }
    if (i == size) return text;
    QString out = text;
    QChar* d = out.data();
    for (; i < size; ++i) {
        const char16_t u = d[i].unicode();
        if (u < 0x80) {
            if (u >= 'A' && u <= 'Z') d[i] = QChar(char16_t(u + 32));
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && d[i + 1].isLowSurrogate()) {
            const char32_t folded = entryOf(QChar::surrogateToUcs4(u, d[i + 1].unicode())).folded;
            d[i] = QChar(QChar::highSurrogate(folded));
            d[++i] = QChar(QChar::lowSurrogate(folded));
        } else if (!QChar::isSurrogate(u)) {
            d[i] = QChar(char16_t(bmpTable()[u].folded));
        }
    }
    return out;
}

int compareUtf8(const char* a, int aSize, const char* b, int bSize) {
    const auto* x = reinterpret_cast<const unsigned char*>(a);
    const auto* y = reinterpret_cast<const unsigned char*>(b);
    const int common = aSize < bSize ? aSize : bSize;
    int i = 0;
    // ASCII on both sides: NOCASE's order. The first other byte hands the
    // rest to the full comparison; an equal ASCII start decides nothing there.
    for (; i < common; ++i) {
        unsigned cx = x[i], cy = y[i];
        if ((cx | cy) & 0x80) return compareRest(x + i, x + aSize, y + i, y + bSize);
        cx += (cx - 'A' < 26u) ? 32 : 0;
        cy += (cy - 'A' < 26u) ? 32 : 0;
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    // One text is a start of the other: the shorter comes first, whatever
    // follows (a trailing accent included).
    return aSize == bSize ? 0 : (aSize < bSize ? -1 : 1);
}

int compare(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    return compareUtf8(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

void registerOn(sqlite3* db) {
    sqlite3_create_collation_v2(db, CollationName, SQLITE_UTF8, nullptr, collate, nullptr);
}

}  // namespace NoCaseText
