/*
 * Tests NoCaseText, a case-blind comparison of UTF-8 bytes and a case fold. It checks hand-made
 * pairs with their expected sign, and that the comparison is antisymmetric and sorts consistently,
 * including on invalid UTF-8. It checks that on printable ASCII the ORVALLE_NOCASE collation of a
 * catalogue connection gives the same signs as SQLite's NOCASE. It also checks the fold used for
 * substring filters, and category matching and name order in the catalogue's own statements.
 */
#include "common/TempMachine.h"
#include "store/Catalogue.h"
#include "store/NoCaseText.h"

#include <gtest/gtest.h>
#include <QRandomGenerator>
#include <algorithm>

namespace {

// Reduces any comparator result to -1, 0 or 1 so results can be compared and negated.
int sign(int x) { return (x > 0) - (x < 0); }

int compareBytes(const QByteArray& a, const QByteArray& b) {
    // Byte lengths are passed explicitly, so the comparison reads exactly the array's bytes,
    // without relying on a terminator.
    return sign(NoCaseText::compareUtf8(a.constData(), int(a.size()), b.constData(), int(b.size())));
}

TEST(NoCaseTextTest, OrdersEveryLetterWithoutRegardToCase) {
    // Traced: "Ärger" against "Zebra" is -1 because Ä ranks with A, before Z. Against "Arger" the
    // letters are equal, so the accent decides and gives 1.
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        // Case, for letters beyond ASCII too.
        {"abc", "ABC", 0},
        {"Ärger", "ärger", 0},
        {"ÉCLAIR", "éclair", 0},
        {"Ящик", "ЯЩИК", 0},
        {"ΟΔΟΣ", "οδος", 0},  // final sigma folds like sigma
        {"𐐀𐐁", "𐐨𐐩", 0},      // letters beyond the 16-bit range
        // Accented letters stand beside their plain letters, not after z.
        {"Éclair", "zulu", -1},
        {"Ärger", "Zebra", -1},
        {"Ärger", "Argon", -1},
        {"Ärger", "Arger", 1},  // same letters: the accent comes second
        {"Über", "uber", 1},
        {"Ёлка", "ящик", -1},
        {"e\xCC\x81x",
         "\xC3\xA9"
         "a",
         1},  // a combining accent counts like a precomposed one
        // ASCII orders as NOCASE: "_" between the upper and lower letters' folded place.
        {"a_b", "aB", -1},
        {"Zulu", "apple", 1},
        {"", "a", -1},
        {"jump", "Jumpman", -1},
        {"jump", "jump\xCC\x81", -1},  // a trailing accent after an equal start
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compareBytes(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Each pair is also checked in reverse, so a comparator that is not antisymmetric shows
        // up, for example "Arger" against "Ärger" must give -1.
        EXPECT_EQ(compareBytes(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(NoCaseTextTest, IsATotalOrderAlsoOnInvalidBytes) {
    // Includes byte sequences that are not valid UTF-8, such as a lone \xFF and a lead byte with
    // no continuation; the order must stay consistent on them too.
    QList<QByteArray> texts = {"",      "a",     "A",      "ab",       "aB_",          "Ärger",       "arger",
                               "Arger", "äRGER", "Éclair", "eclair",   "e\xCC\x81",    "\xC3\xA9",    "zulu",
                               "Zoë",   "zoe",   "Ящик",   "ящик",     "Ёлка",         "ΟΔΟΣ",        "οδος",
                               "\xFF",  "a\xFF", "a\xC3",  "\xC3\x28", "\xED\xA0\x80", "𐐀",           "𐐨",
                               "ß",     "ss",    "Straße", "STRASSE",  "한국",         "\xE1\x84\x80"};
    // A fixed seed makes the random texts the same on every run, so a failure repeats.
    QRandomGenerator random(7);
    const char alphabet[] = "aAzZ_ -09";
    for (int i = 0; i < 60; ++i) {
        QByteArray t;
        for (int n = int(random.bounded(6)); n > 0; --n)
            t += alphabet[random.bounded(int(sizeof alphabet - 1))];
        // About one text in three gets a tail from the fixed list, so ASCII prefixes meet
        // accented, non-Latin and invalid bytes.
        if (random.bounded(3) == 0) t += texts[random.bounded(int(texts.size()))];
        texts << t;
    }
    for (const QByteArray& a : texts) {
        EXPECT_EQ(compareBytes(a, a), 0);
        for (const QByteArray& b : texts)
            ASSERT_EQ(compareBytes(a, b), -compareBytes(b, a))
                << a.toHex().constData() << " " << b.toHex().constData();
    }
    // After sorting, every later element is compared, not only the neighbour, which exposes an
    // order that is not transitive.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QByteArray& a, const QByteArray& b) { return compareBytes(a, b) < 0; });
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            ASSERT_LE(compareBytes(texts[i], texts[j]), 0)
                << texts[i].toHex().constData() << " " << texts[j].toHex().constData();
}

TEST(NoCaseTextTest, AsciiOrdersExactlyAsSqliteNocase) {
    TempMachine machine;
    sqlite::Connection db(machine.installCatalogue());
    // Each column turns a comparison into -1, 0 or 1 as (a > b) - (a < b), so equal columns mean
    // the two collations agree in sign.
    sqlite::Statement st(db,
                         "SELECT (?1 > ?2 COLLATE NOCASE) - (?1 < ?2 COLLATE NOCASE), "
                         "(?1 > ?2 COLLATE ORVALLE_NOCASE) - (?1 < ?2 COLLATE ORVALLE_NOCASE)");
    QRandomGenerator random(11);
    for (int i = 0; i < 2000; ++i) {
        QString a, b;
        // bounded(32, 127) gives 32 to 126, the printable ASCII range.
        for (int n = int(random.bounded(5)); n > 0; --n) a += QChar(char16_t(random.bounded(32, 127)));
        for (int n = int(random.bounded(5)); n > 0; --n) b += QChar(char16_t(random.bounded(32, 127)));
        // Half the time b starts with a prefix of a, often empty or whole, so equal starts and
        // prefixes are well covered.
        if (random.bounded(2)) b = a.left(int(random.bounded(int(a.size()) + 1))) + b;
        // The prepared statement is reset before its two parameters are bound again.
        st.reset();
        st.bindAll(a, b);
        ASSERT_TRUE(st.step());
        ASSERT_EQ(st.value(0).toLongLong(), st.value(1).toLongLong())
            << a.toStdString() << " | " << b.toStdString();
    }
}

TEST(NoCaseTextTest, FoldsEveryLetter) {
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Jumpman", "jumpman"},
        {"already folded", "already folded"},
        {"ÄRGER Über", "ärger über"},
        {"ЯЩИК", "ящик"},
        {"ΟΔΟΣ", "οδοσ"},
        {"𐐀x", "𐐨x"},
        {"100% (1983)", "100% (1983)"},
    };
    // The fold turns Σ into σ, not into the final ς, just as the comparison treats both sigmas
    // alike.
    for (const auto& c : cases)
        EXPECT_EQ(NoCaseText::fold(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
    // A filter matches wherever the folded name contains the folded filter.
    EXPECT_TRUE(NoCaseText::fold("Major ÄRGER").contains(NoCaseText::fold("rgEr")));
    // The fold keeps accents: "Ä" folds to "ä", which "arger" does not contain, so a filter never
    // matches across an accent.
    EXPECT_FALSE(NoCaseText::fold("Arger").contains(NoCaseText::fold("Ä")));
}

// Category and name comparisons in the catalogue's own statements.
TEST(NoCaseTextTest, CatalogueComparesCategoriesAndOrdersNamesWithoutRegardToCase) {
    TempMachine machine;
    machine.installCatalogue();
    Catalogue db("D:\\Atari\\Atari.mdb");
    const struct {
        const char* category;
        const char* name;
    } rows[] = {
        {"Games", "zulu"},  {"games", "Éclair"},   {"GAMES", "apple"}, {"Gämes", "other"},
        {"Spiele Ä", "Öl"}, {"SPIELE ä", "Ärger"}, {"Games", "Ärger"}, {"gAmEs", "arger"},
    };
    for (const auto& r : rows) {
        NewProgram row;
        row.category = QString::fromUtf8(r.category);
        row.name = QString::fromUtf8(r.name);
        row.fileName1 = "D:\\Atari\\Games\\" + row.name + ".atr";
        db.addProgram(row);
    }
    // Five rows match "Games": Games twice, games, GAMES and gAmEs. "Gämes" is left out because
    // its accent is not a case difference.
    EXPECT_EQ(db.countCategory("Games"), 5);
    // Case folding beyond ASCII: "Spiele Ä" and "SPIELE ä" both match "spiele Ä".
    EXPECT_EQ(db.countCategory("spiele Ä"), 2);
    const ListedPrograms listed = db.listedPrograms("GAMES");
    QStringList names;
    for (qsizetype i = 0; i < listed.rows.size(); ++i) names << listed.name(i).toString();
    // "arger" comes before "Ärger" because the accent only breaks a tie of equal letters, and
    // "Éclair" stays among the e's, before "zulu".
    EXPECT_EQ(names, QStringList({"apple", "arger", "Ärger", "Éclair", "zulu"}));
}

}  // namespace
