/*
 * Sizes are kept in ten-thousandths of a point, rounded: 8.25 becomes 82500; a NaN passes the sign
 * test and is refused as overflow by the second test.
 */
#include "dialogs/StdFont.h"

#include <cmath>

#include "dialogs/DialogErrors.h"
#include "platform/RuntimeError.h"

void StdFont::setSize(double points) {
    if (points < 0) DialogErrors::raise(380, QStringLiteral("Invalid property value"));
    const double scaled = std::nearbyint(points * 10000.0);
    if (!(scaled <= 9.2e18)) DialogErrors::raise(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    size_ = static_cast<std::int64_t>(scaled);
}
