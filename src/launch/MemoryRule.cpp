/*
 * Reads the number at the start of a text the way Val does, and applies the machine types' memory
 * limits to it. adjustmentFor passes the shown memory text through leadingNumber and returns the
 * cmbRAM choice the limit forces.
 */
#include "launch/MemoryRule.h"

namespace MemoryRule {

double leadingNumber(const QString& text) {
    QString number;
    bool digits = false, point = false, exponent = false;
    for (const QChar c : text) {
        // Whitespace is skipped anywhere, even between digits: "3 2 0 K" reads as 320.
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        // A sign is taken only at the very start or right after the exponent mark, as in "-5" or
        // "1E-3".
        const bool signAllowed = number.isEmpty() || number.endsWith(QLatin1Char('E'));
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if ((c == QLatin1Char('+') || c == QLatin1Char('-')) && signAllowed) {
        } else if (c == QLatin1Char('.') && !point && !exponent) {
            point = true;
        } else if ((c == QLatin1Char('e') || c == QLatin1Char('E')) && digits && !exponent) {
            exponent = true;
            number += QLatin1Char('E');
            continue;
        } else {
            break;
        }
        number += c;
    }
    // Leave off an exponent or sign that no digit followed.
    while (!number.isEmpty() && !number.back().isDigit() && number.back() != QLatin1Char('.'))
        number.chop(1);
    return number.toDouble();
}

std::optional<Adjustment> adjustmentFor(int machineType, const QString& ramText) {
    const double ram = leadingNumber(ramText);
    // "64 K" on type 1 gives 64 > 48, so "48 K", item 4; "16 K" on type 2 gives "64 K", item 5.
    if ((machineType == 0 || machineType == 1) && ram > 48)
        return Adjustment{QStringLiteral("48 K"), 4};
    if (machineType == 2 && ram < 64)
        return Adjustment{QStringLiteral("64 K"), 5};
    return std::nullopt;
}

}  // namespace MemoryRule
