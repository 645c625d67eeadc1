/*
 * Tests cCommonDialog's colour and font calls against ScriptedCommonDialogs. The script records
 * every record shown and plays back the queued outcomes in order: confirm, cancel or fail, with an
 * optional callback that edits what the dialog hands back. Each test checks the record the dialog
 * received, the arguments and font written back, APIReturn and ExtendedError.
 * PlatformChecksAndLimits calls ChooseFontA directly with a hand-built record, and the last test
 * reaches the private byte helpers through cCommonDialogAccess.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include "cCommonDialogAccess.h"
#include "common/ErrorOf.h"
#include "common/ScriptedCommonDialogs.h"
#include "dialogs/Printer.h"
#include "dialogs/StdFont.h"
#include "dialogs/cCommonDialog.h"
#include "platform/ui/CommonDialogsColourFont.h"

namespace {

// Packs to the 0x00BBGGRR form: red 0x12, green 0x34, blue 0x56 gives 0x563412.
std::int32_t rgbOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QString faceName(const LOGFONT& lf) {
    // Reads the whole fixed field, padding included, so comparisons see the trailing zero bytes.
    return QString::fromLatin1(reinterpret_cast<const char*>(lf.lfFaceName.data()), LF_FACESIZE);
}

}  // namespace

TEST(ColourDialog, CustomColorsStartAsTheSystemColours) {
    cCommonDialog fresh;
    // A fresh instance reads an in-range slot as the system colour, and an out-of-range index, 16
    // or -1, as -1.
    EXPECT_EQ(fresh.CustomColor(5), rgbOf(QGuiApplication::palette().color(QPalette::Base)));  // window
    EXPECT_EQ(fresh.CustomColor(16), -1);
    EXPECT_EQ(fresh.CustomColor(-1), -1);

    cCommonDialog set;
    set.setCustomColor(3, 0x123456);  // fills the table first
    // Out-of-range writes change nothing: the loop finds every slot but 3 still equal to
    // GetSysColor.
    set.setCustomColor(16, 0x654321);
    set.setCustomColor(-1, 0x654321);
    for (std::int16_t i = 0; i < 16; ++i)
        EXPECT_EQ(set.CustomColor(i), i == 3 ? 0x123456 : GetSysColor(i)) << i;

    // The table goes into the dialog as it is: slot 3 as set and slot 0 the system colour.
    ScriptedCommonDialogs script;
    cCommonDialog::ChooseColorArgs args;
    set.VBChooseColor(args);
    ASSERT_EQ(script.shownColors().size(), 1);
    EXPECT_EQ(script.shownColors()[0].customColors[3], 0x123456);
    EXPECT_EQ(script.shownColors()[0].customColors[0], GetSysColor(0));
}

TEST(ColourDialog, RecordFromArguments) {
    struct Case {
        bool anyColor, fullOpen, disableFullOpen;
        std::int32_t flags, owner;
        std::int32_t expectedFlags, expectedOwner;
    };
    // In the expected flags, 0x1 is in each value, 0x100 comes from anyColor or CC_ANYCOLOR, 0x80
    // appears when anyColor is false, 0x6 comes from fullOpen with disableFullOpen, and 0x8 passes
    // through. The hook and template bits are dropped, and an owner of -1 becomes 0.
    const Case cases[] = {
        {true, false, false, 0, -1, 0x101, 0},
        {false, false, false, 0, 0, 0x81, 0},
        {true, true, true, 0, 4711, 0x107, 4711},
        {true, false, false, CC_ENABLEHOOK | CC_ENABLETEMPLATE, -1, 0x101, 0},  // cleared
        {false, false, false, CC_ANYCOLOR | 0x8, -1, 0x189, 0},
    };
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        cCommonDialog::ChooseColorArgs args{0x00FF8040,        c.anyColor, c.fullOpen,
                                            c.disableFullOpen, c.owner,    c.flags};
        cCommonDialog().VBChooseColor(args);
        const CHOOSECOLOR& r = script.shownColors().at(0).record;
        EXPECT_EQ(r.Flags, c.expectedFlags) << c.flags;
        EXPECT_EQ(r.lStructSize, 36);
        EXPECT_EQ(r.hwndOwner, c.expectedOwner);
        EXPECT_EQ(r.rgbResult, 0x00FF8040);
        EXPECT_EQ(r.lpfnHook, 0);
        EXPECT_EQ(args.flags, c.flags);  // only read
    }
}

// Outcomes are used in queue order across dialog kinds: the open dialog takes the first failure,
// then the colour calls take the confirm, the cancel and the second failure in turn.
TEST(ColourDialog, OutcomesAndResults) {
    ScriptedCommonDialogs script;
    script.fail(FNERR_INVALIDFILENAME);  // an open dialog fails first
    script.confirmColor(0x00336699);
    script.cancel();
    script.fail(CDERR_STRUCTSIZE);
    cCommonDialog dialog;
    cCommonDialog::OpenFileNameArgs open;
    dialog.VBGetOpenFileName(open);

    cCommonDialog::ChooseColorArgs args{0x10};
    ASSERT_TRUE(dialog.VBChooseColor(args));
    EXPECT_EQ(args.Color, 0x00336699);
    EXPECT_EQ(dialog.APIReturn(), 1);
    EXPECT_EQ(dialog.ExtendedError(), FNERR_INVALIDFILENAME);  // left by the member before

    EXPECT_FALSE(dialog.VBChooseColor(args));  // cancelled
    EXPECT_EQ(args.Color, -1);
    EXPECT_EQ(dialog.APIReturn(), 0);
    EXPECT_EQ(dialog.ExtendedError(), 0);  // a cancel

    // Color is set first, so the -1 afterwards shows that the failure overwrote it.
    args.Color = 0x20;
    EXPECT_FALSE(dialog.VBChooseColor(args));  // failed
    EXPECT_EQ(args.Color, -1);
    EXPECT_EQ(dialog.ExtendedError(), CDERR_STRUCTSIZE);
}

// The callbacks edit the custom table on a confirm and on a cancel alike. The instance keeps both
// edits and passes them into the third dialog.
TEST(ColourDialog, CustomColoursTheUserLeftStayWithTheInstance) {
    ScriptedCommonDialogs script;
    script.confirmColor(0x1, [](auto& custom) { custom[0] = 0x0000FF; });
    script.cancelColor([](auto& custom) { custom[15] = 0x00FF00; });
    cCommonDialog dialog;
    cCommonDialog::ChooseColorArgs args;
    dialog.VBChooseColor(args);
    dialog.VBChooseColor(args);
    EXPECT_EQ(dialog.CustomColor(0), 0x0000FF);
    EXPECT_EQ(dialog.CustomColor(15), 0x00FF00);
    dialog.VBChooseColor(args);
    EXPECT_EQ(script.shownColors().at(2).customColors[0], 0x0000FF);
    EXPECT_EQ(script.shownColors().at(2).customColors[15], 0x00FF00);
}

TEST(FontDialog, FlagsPrinterAndRecord) {
    ScriptedCommonDialogs withPrinter;
    const std::int32_t givenDC = Printer::current().hDC();
    struct Case {
        const char* what;
        std::int32_t printerDC, flags, color, minSize, maxSize;
        std::int32_t expectedFlags;
        std::int32_t expectedDC;  // -2: the current printer's
    };
    // In the expected flags, 0x40 is always set. 0x2 replaces 0x1 when a DC is given or printer
    // fonts are asked for, 0x100 comes with a colour, and 0x2000 with limits; hook, template and
    // apply are dropped. With printer fonts asked for, a PrinterDC of -1 becomes the current
    // printer's, and otherwise 0.
    const Case cases[] = {
        {"defaults", -1, 0, 0, 0, 0, 0x41, 0},
        {"device context given", givenDC, 0, 0, 0, 0, 0x42, givenDC},
        {"printer fonts asked", -1, CF_PRINTERFONTS, 0, 0, 0, 0x42, -2},
        {"colour", -1, 0, 0x0000FF, 0, 0, 0x141, 0},
        {"limits", -1, 0, 0, 8, 72, 0x2041, 0},
        {"hook template apply", -1, CF_ENABLEHOOK | CF_ENABLETEMPLATE | CF_APPLY, 0, 0, 0, 0x41, 0},
    };
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        StdFont font;
        cCommonDialog::ChooseFontArgs args{&font, c.printerDC, 4711, c.color, c.minSize, c.maxSize, c.flags};
        // With nothing queued the call returns false, yet the record is still shown and the
        // arguments are written back.
        EXPECT_FALSE(cCommonDialog().VBChooseFont(args)) << c.what;  // cancelled
        const std::int32_t dc = c.expectedDC == -2 ? Printer::current().hDC() : c.expectedDC;
        EXPECT_EQ(args.flags, c.expectedFlags) << c.what;  // kept after a cancel
        EXPECT_EQ(args.PrinterDC, dc) << c.what;
        ASSERT_EQ(script.shownFonts().size(), 1) << c.what;
        const CHOOSEFONT& r = script.shownFonts()[0].record;
        EXPECT_EQ(r.Flags, c.expectedFlags) << c.what;
        EXPECT_EQ(r.hDC, dc) << c.what;
        EXPECT_EQ(r.lStructSize, 60);
        EXPECT_EQ(r.hwndOwner, 4711);
        EXPECT_EQ(r.rgbColors, c.color);
        EXPECT_EQ(r.nSizeMin, c.minSize);
        EXPECT_EQ(args.Color, c.color) << c.what;
    }
}

TEST(FontDialog, FontIntoTheLogFont) {
    struct Case {
        double size;
        std::int32_t height, pointSize;
    };
    // The cases fit height = -size × 96 / 72 rounded (8.75 gives -11.67, so -12) and a point size
    // in tenths rounded half to even (82.5 gives 82, 87.5 gives 88).
    const Case cases[] = {{12, -16, 120}, {10.5, -14, 105}, {8.25, -11, 82}, {8.75, -12, 88}};
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        StdFont font;
        font.setSize(c.size);
        font.setName("Arial");
        font.setItalic(true);
        font.setStrikethrough(true);
        font.setWeight(600);
        cCommonDialog::ChooseFontArgs args{&font};
        cCommonDialog().VBChooseFont(args);
        const LOGFONT& lf = script.shownFonts().at(0).logFont;
        EXPECT_EQ(lf.lfHeight, c.height) << c.size;
        EXPECT_EQ(script.shownFonts()[0].record.iPointSize, c.pointSize) << c.size;
        EXPECT_EQ(lf.lfWeight, 600);
        // True comes out as 255 in the LOGFONT byte fields.
        EXPECT_EQ(lf.lfItalic, 255);
        EXPECT_EQ(lf.lfUnderline, 0);
        EXPECT_EQ(lf.lfStrikeOut, 255);
        EXPECT_EQ(lf.lfCharSet, 0);
        // The 32-byte field holds the 5 bytes of "Arial" and 27 zeros.
        EXPECT_EQ(faceName(lf), "Arial" + QString(27, QChar(0)));
        EXPECT_EQ(font.Name(), "Arial");  // the caller's name is not padded
    }
}

TEST(FontDialog, FaceNamesInTheAnsiField) {
    struct Case {
        QString name;
        QString inField;  // up to the first zero byte
        QString comesBack;
    };
    // Each name makes the round trip through the fixed ANSI field. Characters outside the code
    // page become '?', and the name that comes back is whatever the field held.
    const Case cases[] = {
        {"Caf\u00e9 \u20ac", "Caf\u00e9 \u20ac", "Caf\u00e9 \u20ac"},  // both in the code page
        {"\u4e2d\u6587", "??", "??"},
        {QString(31, 'n'), QString(31, 'n'), QString(31, 'n')},
        {QString(40, 'n'), QString(31, 'n'), QString(31, 'n')},  // cut, keeping the end of the name
    };
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        script.confirmFont();
        StdFont font;
        font.setName(c.name);
        cCommonDialog::ChooseFontArgs args{&font};
        ASSERT_TRUE(cCommonDialog().VBChooseFont(args));
        const QByteArray field(
            reinterpret_cast<const char*>(script.shownFonts().at(0).logFont.lfFaceName.data()), LF_FACESIZE);
        // Whatever the name's length, the field's last byte stays zero.
        EXPECT_EQ(field.at(LF_FACESIZE - 1), '\0');
        EXPECT_EQ(font.Name(), c.comesBack);
    }
}

TEST(FontDialog, ConfirmedFontIsSetOnTheFontObject) {
    struct Case {
        std::int32_t weight;
        bool expectedBold;
    };
    // Bold comes from the font type first; the weight has the last word.
    const Case cases[] = {{700, true}, {400, false}, {550, false}, {900, true}};
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        script.confirmFont([&](CommonDialogs::FontDialogOutcome& f) {
            f.faceName = "Courier New";
            f.pointSizeTenths = 105;
            f.weight = c.weight;
            f.underline = true;
            f.color = 0x0000FF;
        });
        StdFont font;
        font.setItalic(true);
        cCommonDialog dialog;
        // Italic was set beforehand and stays on, and strikethrough comes back off.
        cCommonDialog::ChooseFontArgs args{&font, -1, -1, 0x00FF00};
        ASSERT_TRUE(dialog.VBChooseFont(args));
        EXPECT_EQ(font.Name(), "Courier New");
        EXPECT_DOUBLE_EQ(font.Size(), 10.5);
        EXPECT_EQ(font.Weight(), c.weight);
        EXPECT_EQ(font.Bold(), c.expectedBold);
        EXPECT_TRUE(font.Italic());
        EXPECT_TRUE(font.Underline());
        EXPECT_FALSE(font.Strikethrough());
        EXPECT_EQ(args.Color, 0x0000FF);
        // 0x141 is the default 0x41 with 0x100 added for the colour argument.
        EXPECT_EQ(args.flags, 0x141);
        EXPECT_EQ(dialog.APIReturn(), 1);
    }
}

TEST(FontDialog, UnconfirmedAndFailingCalls) {
    ScriptedCommonDialogs script;
    // The cancel serves the first call and CFERR_NOFONTS the second; neither changes the font or
    // Color.
    script.cancel();
    script.fail(CFERR_NOFONTS);
    StdFont font;
    font.setName("Arial");
    cCommonDialog dialog;
    cCommonDialog::ChooseFontArgs args{&font, -1, -1, 0x0000FF};
    EXPECT_FALSE(dialog.VBChooseFont(args));
    EXPECT_EQ(dialog.ExtendedError(), 0);
    EXPECT_FALSE(dialog.VBChooseFont(args));
    EXPECT_EQ(dialog.ExtendedError(), CFERR_NOFONTS);
    EXPECT_EQ(font.Name(), "Arial");
    EXPECT_EQ(args.Color, 0x0000FF);

    // No font object: raised after PrinterDC and flags took their values.
    cCommonDialog::ChooseFontArgs none{nullptr, 77};
    // Error 91 comes from the missing font object; PrinterDC 77 was given, so flags had already
    // taken 0x42.
    EXPECT_EQ(errorOf([&] { dialog.VBChooseFont(none); }), 91);
    EXPECT_EQ(none.flags, 0x42);
    // A size the record cannot hold, before any dialog.
    font.setSize(2e9);
    // 2e9 points cannot be held by the record, so error 6 is raised before any dialog.
    EXPECT_EQ(errorOf([&] { dialog.VBChooseFont(args); }), 6);
    // The current printer wanted when there is none.
    script.setDefaultPrinter("");
    cCommonDialog::ChooseFontArgs printer{&font, -1, -1, 0, 0, 0, CF_PRINTERFONTS};
    // Error 484 comes when printer fonts are asked for and the default printer is empty, and
    // PrinterDC is left at 0.
    EXPECT_EQ(errorOf([&] { dialog.VBChooseFont(printer); }), 484);
    EXPECT_EQ(printer.PrinterDC, 0);
    // Only the two queued calls reached a dialog; the three raised errors added no record.
    EXPECT_EQ(script.shownFonts().size(), 2);
}

TEST(FontDialog, PlatformChecksAndLimits) {
    struct Case {
        const char* what;
        std::int32_t flags, hDC, sizeMin, sizeMax;
        std::int32_t expectedError;  // -1: confirmed
        std::int32_t expectedPointSize;
    };
    const Case cases[] = {
        {"screen", CF_SCREENFONTS, 0, 0, 0, -1, 120},
        {"no kind of font", 0, 0, 0, 0, CFERR_NOFONTS, 0},
        {"printer fonts of no printer", CF_PRINTERFONTS, 12345, 0, 0, CFERR_NOFONTS, 0},
        {"hook", CF_SCREENFONTS | CF_ENABLEHOOK, 0, 0, 0, CDERR_NOHOOK, 0},
        {"max below min", CF_SCREENFONTS | CF_LIMITSIZE, 0, 20, 10, CFERR_MAXLESSTHANMIN, 0},
        {"limited", CF_SCREENFONTS | CF_LIMITSIZE, 0, 6, 10, -1, 100},
    };
    // Each failing case must leave shownFonts empty, so these checks come before any dialog. In
    // "limited" the script's 120 tenths are clamped to the 10-point maximum, giving 100.
    for (const Case& c : cases) {
        ScriptedCommonDialogs script;
        script.confirmFont([](auto& f) { f.pointSizeTenths = 120; });
        LOGFONT lf;
        CHOOSEFONT cf;
        // lStructSize must be CHOOSEFONT_SIZE for ChooseFontA to accept the record.
        cf.lStructSize = CHOOSEFONT_SIZE;
        cf.lpLogFont = &lf;
        cf.Flags = c.flags;
        cf.hDC = c.hDC;
        cf.nSizeMin = c.sizeMin;
        cf.nSizeMax = c.sizeMax;
        const std::int32_t result = ChooseFontA(cf);
        if (c.expectedError < 0) {
            EXPECT_EQ(result, 1) << c.what;
            EXPECT_EQ(cf.iPointSize, c.expectedPointSize) << c.what;
        } else {
            EXPECT_EQ(result, 0) << c.what;
            EXPECT_EQ(CommDlgExtendedError(), c.expectedError) << c.what;
            EXPECT_TRUE(script.shownFonts().isEmpty()) << c.what;
        }
    }
}

TEST(FontDialog, AnsiBytesPrivateHelpers) {
    cCommonDialog dialog;
    QByteArray undimensioned;
    QString text = "ab\u20ac";
    // An empty array grows to fit the text, and € becomes 0x80 in the code page.
    cCommonDialogAccess::StringToBytes(dialog, undimensioned, text);
    EXPECT_EQ(undimensioned, QByteArray("ab\x80"));
    QByteArray field(5, 'x');
    // A sized array keeps its 5 bytes, zero-padded after the text, and the caller's text is padded
    // with NULs to the same length.
    cCommonDialogAccess::StringToBytes(dialog, field, text);
    EXPECT_EQ(field, QByteArray("ab\x80\0\0", 5));
    EXPECT_EQ(text, "ab\u20ac" + QString(2, QChar(0)));  // the caller's text gains the NULs
    // BytesToString keeps embedded zero bytes as QChar(0) rather than stopping at them.
    EXPECT_EQ(cCommonDialogAccess::BytesToString(dialog, QByteArray("a\0b", 3)),
              QString("a") + QChar(0) + "b");
}
