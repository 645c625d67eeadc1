#pragma once

#include <cstdint>

#include "platform/ui/CommonDialogsColourFont.h"
#include "platform/ui/CommonDialogsPrint.h"

class QWidget;

// The Qt backend's dialogs, one file per family (CommonDialogs*Qt.cpp).
namespace CommonDialogs {

// Our window with this handle; nullptr for 0 or a handle of no window of ours.
QWidget* ownerWidget(std::int32_t hwndOwner);

ColorDialogOutcome showQtColorDialog(const CHOOSECOLOR& cc);
FontDialogOutcome showQtFontDialog(const CHOOSEFONT& cf);
PrintDialogOutcome showQtPrintDialog(const PRINTDLG& pd);
PageSetupOutcome showQtPageSetupDialog(const PAGESETUPDLG& psd);
QString qtDefaultPrinterName();

}  // namespace CommonDialogs
