/*
 * Drives cCommonDialog's print and page-setup calls through the real Qt dialogs on a live
 * QApplication. whenShown queues an answer that runs inside the dialog's modal loop once the
 * window is exposed. The test then reads back what cCommonDialog wrote into its argument struct.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QTimer>

#include "WhenShown.h"
#include "dialogs/cCommonDialog.h"
#include "platform/ui/CommonDialogsPrint.h"

// The real print dialogs. Without a printer (as under the offscreen platform)
// Qt's dialogs print to a PDF file, which is what the answers then say.

TEST(PrintQt, PrintDialogHandsBackADeviceContextAndSettings) {
    // The answer is queued before VBPrintDlg is called, because that call blocks in the dialog
    // until something accepts it.
    whenShown<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    cCommonDialog common;
    cCommonDialog::PrintDlgArgs args;
    ASSERT_TRUE(common.VBPrintDlg(args)) << "no dialog answered";
    EXPECT_NE(args.hdc, 0);
    EXPECT_EQ(DeleteDC(args.hdc), 1);
    EXPECT_EQ(args.Copies, 1);
    EXPECT_EQ(args.PrintRange, 0);
    EXPECT_EQ(args.PrintToFile, QPrinterInfo::availablePrinterNames().isEmpty());
}

TEST(PrintQt, PageSetupDialogKeepsWhatTheCallerSwitchedOff) {
    struct Case {
        bool disableOrientation;
        std::int32_t expectedOrientation;
    };
    // With the orientation box disabled, clicking landscape has no effect, so the result stays 1
    // (portrait) instead of 2. The widget names are Qt's own; if one is not found, its step is
    // skipped.
    for (const Case& c : {Case{false, 2}, Case{true, 1}}) {
        bool orientationEnabled = false;
        whenShown<QPageSetupDialog>([&](QPageSetupDialog* dialog) {
            if (auto* box = dialog->findChild<QGroupBox*>("groupBox_3"))
                orientationEnabled = box->isEnabled();
            if (auto* landscape = dialog->findChild<QRadioButton*>("landscape")) landscape->click();
            dialog->accept();
        });
        cCommonDialog::PageSetupDlgArgs args;
        args.Units = 1;
        args.LeftMargin = 20;
        args.DisableOrientation = c.disableOrientation;
        ASSERT_TRUE(cCommonDialog().VBPageSetupDlg(args)) << "no dialog answered";
        EXPECT_EQ(orientationEnabled, !c.disableOrientation);
        EXPECT_EQ(args.Orientation, c.expectedOrientation);
        // The margin of 20 is in the caller's unit (1), and the accepted dialog hands back that
        // same value.
        EXPECT_EQ(args.LeftMargin, 20);
        EXPECT_GT(args.PaperSize, 0);
    }
}
