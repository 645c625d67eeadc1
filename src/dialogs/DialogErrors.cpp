/*
 * Each error here is a RuntimeError whose source is the executable's base name plus
 * ".cCommonDialog"; both checked conversions report overflow through that same raise.
 */
#include "dialogs/DialogErrors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cmath>
#include <limits>

#include "platform/RuntimeError.h"

namespace DialogErrors {

// completeBaseName drops only the last extension: "tool.v2.exe" gives "tool.v2".
QString executableName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

QString source() { return executableName() + QStringLiteral(".cCommonDialog"); }

void raise(int number, const QString& description) { throw RuntimeError(number, description, source()); }

namespace {
[[noreturn]] void overflow() { raise(ErrorNumber::Overflow, QStringLiteral("Overflow")); }
}  // namespace

std::int32_t toInt32(double value) {
    const double whole = std::nearbyint(value);
    // Written as a negated range test so that NaN and infinities, for which both comparisons are
    // false, also raise Overflow.
    if (!(whole >= std::numeric_limits<std::int32_t>::min() &&
          whole <= std::numeric_limits<std::int32_t>::max()))
        overflow();
    return static_cast<std::int32_t>(whole);
}

std::int16_t toInt16(std::int64_t value) {
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        overflow();
    return static_cast<std::int16_t>(value);
}

}  // namespace DialogErrors
