/*
 * Checks cCommonDialog's VBPrintDlg and VBPageSetupDlg against answers queued on a
 * ScriptedCommonDialogs. The tests cover the PRINTDLG and PAGESETUPDLG records built from the
 * arguments. They also cover how a confirmed outcome flows back into the arguments, into the
 * caller's PrinterObject and into the DEVMODE the dialog keeps, and that cancelled or failed calls
 * change none of these. The remaining tests cover the range checks that raise before any dialog,
 * error raising by code, and the DEVMODE byte image stored in global memory handles.
 */
#include <gtest/gtest.h>

#include <QMap>

#include "cCommonDialogAccess.h"
#include "common/ErrorOf.h"
#include "common/ScriptedCommonDialogs.h"
#include "dialogs/PrinterObject.h"
#include "dialogs/cCommonDialog.h"
#include "platform/RuntimeError.h"
#include "platform/ui/CommonDialogsPrint.h"

namespace {

using CommonDialogs::PageSetupOutcome;
using CommonDialogs::PrintDialogOutcome;

// A caller's printer object that remembers what it was given and lacks the
// properties it is told to lack.
class RecordingPrinter final : public PrinterObject {
public:
    // Any property named in lacking throws runtime error 438 instead of being recorded. This lets
    // a test check that the other properties are still set.
    explicit RecordingPrinter(QStringList lacking = {}) : lacking_(std::move(lacking)) {}
    void setProperty(const QString& name, std::int16_t value) override {
        if (lacking_.contains(name))
            throw RuntimeError(438, "Object doesn't support this property or method");
        set.insert(name, value);
        // order records the sequence of successful calls, so tests can check both which properties
        // were set and in what order.
        order << name;
    }
    QMap<QString, std::int16_t> set;
    QStringList order;

private:
    QStringList lacking_;
};

// These four fields come back as Copies, Orientation, PaperSize and PrintQuality.
// DMORIENT_LANDSCAPE reads back as Orientation 2.
void chosenSettings(DEVMODE& dm) {
    dm.dmCopies = 3;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmPaperSize = 9;
    dm.dmPrintQuality = -4;
}

}  // namespace

TEST(PrintDialog, RecordFromArguments) {
    struct Case {
        const char* what;
        std::function<void(cCommonDialog::PrintDlgArgs&)> set;
        std::int32_t expectedFlags;
    };
    // The defaults give 0x1C0100. PrintRange 1 adds 0x2 and 2 adds 0x1, while any other range adds
    // nothing. Showing an enabled print-to-file box drops 0x180000, which leaves 0x40100.
    const Case cases[] = {
        {"defaults", [](auto&) {}, 0x1C0100},
        {"page numbers", [](auto& a) { a.PrintRange = 1; }, 0x1C0102},
        {"selection", [](auto& a) { a.PrintRange = 2; }, 0x1C0101},
        {"other range", [](auto& a) { a.PrintRange = 3; }, 0x1C0100},
        {"print to file shown", [](auto& a) { a.ShowPrintToFile = true, a.DisablePrintToFile = false; },
         0x40100},
        {"the rest",
         [](auto& a) {
             // A chained assignment sets all five options to true in one statement.
             a.DisablePageNumbers = a.DisableSelection = a.PrintToFile = a.PreventWarning = a.Collate = true;
         },
         0x1C0100 | 0x8 | 0x4 | 0x20 | 0x80 | 0x10},
        {"hooks and templates cleared", [](auto& a) { a.flags = 0xF000 | 0x200; }, 0x1C0300},
    };
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        cCommonDialog::PrintDlgArgs args;
        c.set(args);
        cCommonDialog().VBPrintDlg(args);
        ASSERT_EQ(script.shownPrints().size(), 1) << c.what;
        const PRINTDLG& r = script.shownPrints()[0];
        EXPECT_EQ(r.Flags, c.expectedFlags) << c.what;
        // Whatever the arguments, the record has size 66, no owner, no DEVMODE handle, and a page
        // span of 1 to 65535.
        EXPECT_EQ(r.lStructSize, 66);
        EXPECT_EQ(r.hwndOwner, 0);
        EXPECT_EQ(r.hDevMode, 0);
        EXPECT_EQ(r.nFromPage, 1);
        EXPECT_EQ(r.nToPage, 65535);
        EXPECT_EQ(r.nMinPage, 1);
        EXPECT_EQ(r.nMaxPage, 65535);
    }
}

TEST(PrintDialog, ConfirmedPrintWritesTheAnswers) {
    struct Case {
        std::int16_t collate;
        bool expectedCollate;
    };
    // Only dmCollate 1 counts as collated; 0 and 2 both give false.
    for (const Case& c : {Case{1, true}, Case{0, false}, Case{2, false}}) {
        ScriptedCommonDialogs script;
        script.confirmPrint([&](PrintDialogOutcome& o) {
            chosenSettings(o.settings);
            o.settings.dmCollate = c.collate;
            o.range = PrintDialogOutcome::Range::Pages;
            // The outcome's last page stays at 65535, which reads back as ToPage -1 when taken as
            // a signed 16-bit value.
            o.fromPage = 2;  // the last page left at 65535
            o.printToFile = true;
        });
        cCommonDialog dialog;
        RecordingPrinter printer;
        cCommonDialog::PrintDlgArgs args;
        args.Printer = &printer;
        ASSERT_TRUE(dialog.VBPrintDlg(args));
        EXPECT_NE(args.hdc, 0);
        EXPECT_EQ(DeleteDC(args.hdc), 1);  // the caller's to release
        EXPECT_EQ(args.PrintRange, 1);
        EXPECT_EQ(args.FromPage, 2);
        EXPECT_EQ(args.ToPage, -1);
        EXPECT_TRUE(args.PrintToFile);
        EXPECT_EQ(args.Copies, 3);
        EXPECT_EQ(args.Collate, c.expectedCollate) << c.collate;
        EXPECT_EQ(dialog.APIReturn(), 1);
        // The printer receives the four settings in this order.
        EXPECT_EQ(printer.order, (QStringList{"Copies", "Orientation", "PaperSize", "PrintQuality"}));
        EXPECT_EQ(printer.set.value("Orientation"), 2);
        EXPECT_EQ(printer.set.value("PaperSize"), 9);
        EXPECT_EQ(printer.set.value("PrintQuality"), -4);
        const DEVMODE kept = cCommonDialogAccess::GetDevMode(dialog);
        // The device name is padded with NULs to 32 characters: the 16-character name plus 16
        // NULs.
        EXPECT_EQ(kept.dmDeviceName, "Scripted Printer" + QString(16, QChar(0)));
        EXPECT_EQ(kept.dmCollate, c.collate);
        EXPECT_EQ(kept.dmDisplayFrequency, 0);  // past the bytes read
    }
}

TEST(PrintDialog, ARangeOtherThanPagesComesBackFromTheFlags) {
    struct Case {
        PrintDialogOutcome::Range range;
        std::int32_t expected;
    };
    // For a selection or all pages, PrintRange comes from the returned flags (2 or 0), and
    // FromPage and ToPage keep the caller's 3 and 7.
    for (const Case& c :
         {Case{PrintDialogOutcome::Range::Selection, 2}, Case{PrintDialogOutcome::Range::All, 0}}) {
        ScriptedCommonDialogs script;
        script.confirmPrint([&](PrintDialogOutcome& o) { o.range = c.range; });
        cCommonDialog::PrintDlgArgs args;
        args.PrintRange = 1;
        args.FromPage = 3;
        args.ToPage = 7;
        ASSERT_TRUE(cCommonDialog().VBPrintDlg(args));
        EXPECT_EQ(args.PrintRange, c.expected);
        EXPECT_EQ(args.FromPage, 3);
        EXPECT_EQ(args.ToPage, 7);
        EXPECT_FALSE(args.PrintToFile);
    }
}

TEST(PrintDialog, UnconfirmedChangesNothing) {
    // The queue holds a confirm, then a cancel, then a failure. The first call uses up the
    // confirm, and the loop then meets the cancel (error 0) followed by the failure (0x1008).
    ScriptedCommonDialogs script;
    script.confirmPrint([](PrintDialogOutcome& o) { o.settings.dmCopies = 4; });
    script.cancel();
    script.fail(0x1008);
    cCommonDialog dialog;
    cCommonDialog::PrintDlgArgs first;
    ASSERT_TRUE(dialog.VBPrintDlg(first));
    for (std::int32_t expectedError : {0, 0x1008}) {
        RecordingPrinter printer;
        cCommonDialog::PrintDlgArgs args;
        args.hdc = 99, args.PrintRange = 1, args.FromPage = 5, args.ToPage = 6, args.Copies = 2;
        args.PrintToFile = true, args.Collate = true, args.Printer = &printer;
        EXPECT_FALSE(dialog.VBPrintDlg(args));
        EXPECT_EQ(dialog.APIReturn(), 0);
        EXPECT_EQ(dialog.ExtendedError(), expectedError);
        EXPECT_EQ(args.hdc, 99);
        EXPECT_EQ(args.PrintRange, 1);
        EXPECT_EQ(args.FromPage, 5);
        EXPECT_EQ(args.ToPage, 6);
        EXPECT_EQ(args.Copies, 2);
        EXPECT_TRUE(args.PrintToFile);
        EXPECT_TRUE(args.Collate);
        EXPECT_TRUE(printer.order.isEmpty());
        // The kept DEVMODE still holds the 4 copies from the confirmed call, because neither
        // unconfirmed call replaces it.
        EXPECT_EQ(cCommonDialogAccess::GetDevMode(dialog).dmCopies, 4);  // from the confirmed one
    }
}

TEST(PrintDialog, PagesOutside16BitsRaiseBeforeTheDialog) {
    struct Case {
        std::int32_t from, to;
        int error;
    };
    // Pages must fit a signed 16-bit value. 32767 and -32768 pass and show the dialog, while 32768
    // or -32769 raise error 6 before any dialog and leave FromPage as given.
    const Case cases[] = {{32767, -32768, 0}, {32768, 1, 6}, {1, -32769, 6}};
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        cCommonDialog::PrintDlgArgs args;
        args.FromPage = c.from;
        args.ToPage = c.to;
        EXPECT_EQ(errorOf([&] { cCommonDialog().VBPrintDlg(args); }), c.error) << c.from << " " << c.to;
        EXPECT_EQ(script.shownPrints().size(), c.error ? 0 : 1);
        EXPECT_EQ(args.FromPage, c.from);
    }
}

TEST(PrintDialog, PrinterObjectLackingAPropertyStillGetsTheOthers) {
    ScriptedCommonDialogs script;
    script.confirmPrint([](PrintDialogOutcome& o) { chosenSettings(o.settings); });
    script.confirmPageSetup([](PageSetupOutcome& o) { chosenSettings(o.settings); });
    // Call 0 uses the print dialog and call 1 the page setup, both with the same queued settings.
    // In each, the printer's 438 errors on Copies and PrintQuality are passed over, and
    // Orientation and PaperSize are still set.
    for (int call = 0; call < 2; ++call) {
        RecordingPrinter printer({"PrintQuality", "Copies"});
        cCommonDialog dialog;
        cCommonDialog::PrintDlgArgs print;
        print.Printer = &printer;
        cCommonDialog::PageSetupDlgArgs page;
        page.Printer = &printer;
        EXPECT_TRUE(call == 0 ? dialog.VBPrintDlg(print) : dialog.VBPageSetupDlg(page));
        EXPECT_EQ(printer.order, (QStringList{"Orientation", "PaperSize"})) << call;
    }
}

TEST(PageSetupDialog, RecordFromArguments) {
    struct Case {
        const char* what;
        std::function<void(cCommonDialog::PageSetupDlgArgs&)> set;
        std::int32_t expectedFlags;
        RECT margin, minMargin;
    };
    // Page setup starts from flags 0x7; Units 1 and 5 both give 0xB in its place. Inch margins are
    // sent in thousandths, so 1 becomes 1000. Millimetre margins are sent in hundredths, so 25
    // becomes 2500, and minimum margins are scaled the same way.
    const Case cases[] = {
        {"defaults", [](auto&) {}, 0x7, {}, {}},
        {"millimetres", [](auto& a) { a.Units = 1; }, 0xB, {}, {}},
        {"inches",
         [](auto& a) {
             a.LeftMargin = 1, a.TopMargin = 2, a.RightMargin = 3, a.BottomMargin = 4, a.MinTopMargin = 1;
         },
         0x7,
         {1000, 2000, 3000, 4000},
         {0, 1000, 0, 0}},
        {"mm margins",
         [](auto& a) { a.Units = 5, a.LeftMargin = 25, a.MinRightMargin = 10; },
         0xB,
         {2500, 0, 0, 0},
         {0, 0, 1000, 0}},
        {"disabled parts",
         [](auto& a) { a.DisableMargins = a.DisableOrientation = a.DisablePaper = a.DisablePrinter = true; },
         0x7 | 0x10 | 0x20 | 0x100 | 0x200,
         {},
         {}},
        {"hooks and template cleared",
         [](auto& a) { a.flags = 0x2000 | 0x8000 | 0x40000 | 0x400; },
         0x407,
         {},
         {}},
    };
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        cCommonDialog::PageSetupDlgArgs args;
        c.set(args);
        cCommonDialog().VBPageSetupDlg(args);
        ASSERT_EQ(script.shownPageSetups().size(), 1) << c.what;
        const PAGESETUPDLG& r = script.shownPageSetups()[0];
        EXPECT_EQ(r.Flags, c.expectedFlags) << c.what;
        // The record size is always 84, and the owner is always 0.
        EXPECT_EQ(r.lStructSize, 84);
        EXPECT_EQ(r.hwndOwner, 0);
        EXPECT_EQ(r.rtMargin, c.margin) << c.what;
        EXPECT_EQ(r.rtMinMargin, c.minMargin) << c.what;
    }
}

TEST(PageSetupDialog, ConfirmedMarginsInTheCallersUnit) {
    struct Case {
        std::int32_t units;
        RECT returned;
        std::int32_t left, top, right, bottom;
    };
    // Halves go to the even neighbour.
    const Case cases[] = {
        {0, {500, 1500, 2500, 1499}, 0, 2, 2, 1},
        {1, {2540, 50, 150, 0}, 25, 0, 2, 0},
    };
    // The returned margins are divided back into the caller's unit, with halves rounded to the
    // even neighbour. In inches, 500, 1500, 2500 and 1499 thousandths give 0, 2, 2 and 1. In
    // millimetres, 2540, 50, 150 and 0 hundredths give 25, 0, 2 and 0.
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        script.confirmPageSetup([&](PageSetupOutcome& o) {
            o.margins = c.returned;
            chosenSettings(o.settings);
        });
        cCommonDialog dialog;
        cCommonDialog::PageSetupDlgArgs args;
        args.Units = c.units;
        args.MinBottomMargin = 0;
        ASSERT_TRUE(dialog.VBPageSetupDlg(args));
        EXPECT_EQ(args.LeftMargin, c.left) << c.units;
        EXPECT_EQ(args.TopMargin, c.top) << c.units;
        EXPECT_EQ(args.RightMargin, c.right) << c.units;
        EXPECT_EQ(args.BottomMargin, c.bottom) << c.units;
        EXPECT_EQ(args.PaperSize, 9);
        EXPECT_EQ(args.Orientation, 2);
        EXPECT_EQ(args.PrintQuality, -4);
        EXPECT_EQ(dialog.APIReturn(), 1);
        // The page setup keeps no printer settings.
        EXPECT_EQ(cCommonDialogAccess::GetDevMode(dialog), DEVMODE{});
    }
}

TEST(PageSetupDialog, MinimumMarginsHoldAndComeBack) {
    ScriptedCommonDialogs script;
    // The dialog answers with all-zero margins. The left and top margins come back at their
    // minimums of 10 and 5, while the right margin, which has no minimum, stays 0.
    script.confirmPageSetup([](PageSetupOutcome& o) { o.margins = {0, 0, 0, 0}; });
    cCommonDialog::PageSetupDlgArgs args;
    args.Units = 1;
    args.LeftMargin = 30;
    args.MinLeftMargin = 10;
    args.MinTopMargin = 5;
    ASSERT_TRUE(cCommonDialog().VBPageSetupDlg(args));
    EXPECT_EQ(args.LeftMargin, 10);
    EXPECT_EQ(args.TopMargin, 5);
    EXPECT_EQ(args.RightMargin, 0);
    EXPECT_EQ(args.MinLeftMargin, 10);
    EXPECT_EQ(args.MinTopMargin, 5);
}

TEST(PageSetupDialog, UnconfirmedChangesNothing) {
    ScriptedCommonDialogs script;
    // The first call meets the cancel and reports error 0; the second meets the failure and
    // reports CDERR_STRUCTSIZE.
    script.cancel();
    script.fail(CDERR_STRUCTSIZE);
    cCommonDialog dialog;
    for (std::int32_t expectedError : {0, CDERR_STRUCTSIZE}) {
        RecordingPrinter printer;
        cCommonDialog::PageSetupDlgArgs args;
        args.LeftMargin = 1, args.MinLeftMargin = 1, args.PaperSize = 5, args.Orientation = 2,
        args.PrintQuality = 7;
        args.Printer = &printer;
        EXPECT_FALSE(dialog.VBPageSetupDlg(args));
        EXPECT_EQ(args.LeftMargin, 1);
        EXPECT_EQ(args.MinLeftMargin, 1);
        EXPECT_EQ(args.PaperSize, 5);
        EXPECT_EQ(args.Orientation, 2);
        EXPECT_EQ(args.PrintQuality, 7);
        EXPECT_TRUE(printer.order.isEmpty());
        EXPECT_EQ(dialog.APIReturn(), 0);
        EXPECT_EQ(dialog.ExtendedError(), expectedError);  // reported, as for the print dialog
    }
    cCommonDialog::PageSetupDlgArgs huge;
    huge.TopMargin = 3'000'000;  // thousandths of an inch beyond 32 bits
    EXPECT_EQ(errorOf([&] { dialog.VBPageSetupDlg(huge); }), 6);
    // Only the cancelled and failed calls were shown; the oversized top margin raised error 6
    // before any dialog.
    EXPECT_EQ(script.shownPageSetups().size(), 2);
}

TEST(PrintDialog, DialogErrorsRaisedByCode) {
    struct Case {
        std::int32_t code;
        int number;
        const char* sourceEnd;
    };
    // Codes up to 1000 are raised as they are, with a description, from a source ending
    // ".VBError". Larger codes become 0x80040000 plus the code, so 4099 (0x1003) gives 0x80041003,
    // with an empty description and a source ending ".CommonDialog".
    const Case cases[] = {{1000, 1000, ".VBError"},
                          {6, 6, ".VBError"},
                          {4099, static_cast<int>(0x80041003u), ".CommonDialog"},
                          {0x1008, static_cast<int>(0x80041008u), ".CommonDialog"}};
    const cCommonDialog dialog;
    for (const Case& c : cases) {
        try {
            cCommonDialogAccess::RaiseDialogError(dialog, c.code);
            ADD_FAILURE() << c.code;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), c.number) << c.code;
            EXPECT_TRUE(e.source().endsWith(c.sourceEnd)) << e.source().toStdString();
            EXPECT_EQ(e.description().isEmpty(), c.code > 1000) << c.code;
        }
    }
}

TEST(PrintDialog, SettingsMemory) {
    DEVMODE dm = CommonDialogs::defaultDevMode("Laser");
    dm.dmOrientation = 2, dm.dmPaperSize = 9, dm.dmCopies = 5, dm.dmPrintQuality = -3, dm.dmCollate = 1;
    dm.dmDisplayFrequency = 0x01020304;
    const QByteArray image = CommonDialogs::devModeBytes(dm);
    ASSERT_EQ(image.size(), DEVMODE_SIZE);
    // at16 reads two bytes as a little-endian signed 16-bit value at the given offset in the
    // image.
    const auto at16 = [&](int offset) {
        return std::int16_t(quint8(image[offset]) | (quint8(image[offset + 1]) << 8));
    };
    // Orientation, paper size, copies, print quality and collate sit at offsets 44, 46, 54, 58 and
    // 68. Turning the image back into a DEVMODE gives the same struct, including
    // dmDisplayFrequency.
    EXPECT_EQ(at16(44), 2);
    EXPECT_EQ(at16(46), 9);
    EXPECT_EQ(at16(54), 5);
    EXPECT_EQ(at16(58), -3);
    EXPECT_EQ(at16(68), 1);
    EXPECT_EQ(CommonDialogs::devModeFromBytes(image.data(), image.size()), dm);

    const std::int32_t handle = GlobalAllocCopy(image);
    ASSERT_NE(GlobalLock(handle), nullptr);
    // Unlocking and freeing a live handle each return 0. Once the handle is freed, locking gives
    // nullptr and freeing again returns the handle itself.
    EXPECT_EQ(GlobalUnlock(handle), 0);
    EXPECT_EQ(GlobalFree(handle), 0);
    EXPECT_EQ(GlobalLock(handle), nullptr);
    EXPECT_EQ(GlobalFree(handle), handle);
}
