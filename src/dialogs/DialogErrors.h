#pragma once

#include <QString>
#include <cstdint>

// Errors that the common-dialog class raises, and the checked conversions
// whose overflow it reports.
namespace DialogErrors {

// The program's executable name without its extension.
QString executableName();
// The source of the class's own errors: the executable's name followed by
// ".cCommonDialog".
QString source();

[[noreturn]] void raise(int number, const QString& description);

// Rounded to the nearest whole number, halves to even; error 6 when the
// result does not fit.
std::int32_t toInt32(double value);
// Error 6 when the value does not fit.
std::int16_t toInt16(std::int64_t value);

}  // namespace DialogErrors
