/*
 * current() makes one Printer for the whole process on first use. hDC keeps one device context and
 * makes a new one, deleting the old, when there is none yet, the default printer has changed, or
 * the kept handle is no longer a printer context. setProperty matches names without regard to case
 * and checks each value before storing it, so a refused value leaves the old one.
 */
#include "dialogs/Printer.h"

#include "dialogs/DialogErrors.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/CommonDialogsPrint.h"

Printer& Printer::current() {
    static Printer printer;
    return printer;
}

std::int32_t Printer::hDC() {
    const QString name = CommonDialogs::backend().defaultPrinterName();
    if (name.isEmpty())
        DialogErrors::raise(484,
                            QStringLiteral("Problem getting printer information from the system. Make sure "
                                           "the printer is set up correctly."));
    // One device context per printer, kept while that printer is the default.
    if (hdc_ == 0 || name != printerName_ || !CommonDialogs::isPrinterDC(hdc_)) {
        // hdc_ is 0 before the first context, so there is nothing to delete then.
        if (hdc_) DeleteDC(hdc_);
        hdc_ = CommonDialogs::createPrinterDC(name);
        printerName_ = name;
    }
    return hdc_;
}

void Printer::setProperty(const QString& name, std::int16_t value) {
    // raise throws, so the assignment after a refuse() call is never reached.
    const auto refuse = [] { DialogErrors::raise(380, QStringLiteral("Invalid property value")); };
    if (name.compare(QStringLiteral("Copies"), Qt::CaseInsensitive) == 0) {
        if (value < 1) refuse();
        copies_ = value;
    } else if (name.compare(QStringLiteral("Orientation"), Qt::CaseInsensitive) == 0) {
        if (value != 1 && value != 2) refuse();
        orientation_ = value;
    } else if (name.compare(QStringLiteral("PaperSize"), Qt::CaseInsensitive) == 0) {
        if (value < 1) refuse();
        paperSize_ = value;
    } else if (name.compare(QStringLiteral("PrintQuality"), Qt::CaseInsensitive) == 0) {
        // Positive values and -1 to -4 are kept; 0 and anything below -4, such as -5, are refused.
        if (value == 0 || value < -4) refuse();
        printQuality_ = value;
    } else {
        DialogErrors::raise(438, QStringLiteral("Object doesn't support this property or method"));
    }
}
