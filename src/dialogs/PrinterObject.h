#pragma once

#include <QString>
#include <cstdint>

// An object of the caller onto which the print and page-setup dialogs copy
// the chosen settings, one property at a time by name ("Copies",
// "Orientation", "PaperSize", "PrintQuality"). A property the object lacks,
// or a value it refuses, raises RuntimeError.
class PrinterObject {
public:
    virtual ~PrinterObject() = default;
    virtual void setProperty(const QString& name, std::int16_t value) = 0;
};
