#pragma once

#include <QString>

struct sqlite3;

// Text compared without regard to case for every letter, not ASCII alone
// (Unicode simple case folding), in SQL and in memory alike.
//
// Order: first by the folded letters without their accents ("Ärger" beside
// "arger", "Éclair" beside "eclair"), then by the folded letters with them.
// Pure ASCII text orders exactly as SQLite's NOCASE. The order depends on
// Unicode data only, never on the host's locale, so an index built with it
// stays valid when the locale changes.
namespace NoCaseText {

// The collation's name in SQL texts and in the catalogue's list index.
inline constexpr const char* CollationName = "ORVALLE_NOCASE";

// The text folded for comparing (a shared copy when nothing changes): a
// text contains another without regard to case when its folded form
// contains the other's.
QString fold(const QString& text);

// <0, 0 or >0; the collation itself, on UTF-8 bytes (invalid bytes stand for
// themselves, so every byte string has its place).
int compareUtf8(const char* a, int aSize, const char* b, int bSize);
int compare(const QString& a, const QString& b);

// Registers the collation on a connection.
void registerOn(sqlite3* db);

}  // namespace NoCaseText
