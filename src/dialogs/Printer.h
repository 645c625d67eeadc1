#pragma once

#include <cstdint>

#include "dialogs/PrinterObject.h"

// The application's current printer: the platform's default printer, with the
// settings the dialogs copy onto it and a device context for font listings.
class Printer final : public PrinterObject {
public:
    static Printer& current();

    // Device context of the printer; raises error 484 when the platform has
    // no printer.
    std::int32_t hDC();

    std::int16_t Copies() const { return copies_; }
    std::int16_t Orientation() const { return orientation_; }
    std::int16_t PaperSize() const { return paperSize_; }
    std::int16_t PrintQuality() const { return printQuality_; }
    // Raises error 380 for a value the printer cannot take, 438 for a
    // property it does not have.
    void setProperty(const QString& name, std::int16_t value) override;

private:
    QString printerName_;
    std::int32_t hdc_ = 0;
    std::int16_t copies_ = 1;
    std::int16_t orientation_ = 1;
    std::int16_t paperSize_ = 1;
    std::int16_t printQuality_ = 300;
};
