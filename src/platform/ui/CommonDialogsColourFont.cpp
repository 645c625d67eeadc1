/*
 * Implements the colour and font dialogs and the system colours over the platform's records.
 * ChooseColorA and ChooseFontA clear the extended error and reject records the backend cannot
 * serve before anything is shown. They then copy the backend's outcome back into the caller's
 * record. initialFont builds the starting outcome from the caller's LOGFONT, undoing the height
 * conversion that ChooseFontA writes.
 */
#include "platform/ui/CommonDialogsColourFont.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

#include "platform/ui/CommonDialogsAnsi.h"
#include "platform/ui/CommonDialogsPrint.h"
#include "platform/ui/Ui.h"

namespace {

using CommonDialogs::DialogResult;

// Pixels per inch, since an inch is 1440 twips; both height conversions use it.
constexpr std::int32_t LogPixels = 1440 / Ui::TwipsPerPixel;

std::int32_t fail(std::int32_t code) {
    CommonDialogs::setExtendedError(code);
    return 0;
}

std::int32_t rgbOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The classic look for the system colours the palette has no role for.
constexpr std::int32_t ClassicColors[31] = {
    0xC8D0D4, 0xA56E3A, 0x6A240A, 0x808080, 0xC8D0D4, 0xFFFFFF, 0x000000, 0x000000,
    0x000000, 0xFFFFFF, 0xC8D0D4, 0xC8D0D4, 0x808080, 0x6A240A, 0xFFFFFF, 0xC8D0D4,
    0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x404040, 0xC8D0D4, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0x800000, 0xF0CAA6, 0xC0C0C0, 0x6A240A, 0xC8D0D4,
};

std::int32_t rounded(double value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

}  // namespace

std::int32_t ChooseColorA(CHOOSECOLOR& cc) {
    CommonDialogs::setExtendedError(0);
    if (cc.lStructSize != CHOOSECOLOR_SIZE) return fail(CDERR_STRUCTSIZE);
    // Dialog hooks and templates are platform code; nothing here can run them.
    if (cc.Flags & CC_ENABLEHOOK) return fail(CDERR_NOHOOK);
    if (cc.Flags & CC_ENABLETEMPLATE) return fail(CDERR_NOTEMPLATE);
    // The custom colour array is written back after every dialog that did not fail, so it must be
    // there.
    if (!cc.lpCustColors) return fail(CDERR_INITIALIZATION);

    const CommonDialogs::ColorDialogOutcome outcome = CommonDialogs::backend().showColorDialog(cc);
    if (outcome.result == DialogResult::Failed) return fail(outcome.error);
    // Custom colours go back even on cancel; only the chosen colour waits for a confirm.
    std::copy(outcome.customColors.begin(), outcome.customColors.end(), cc.lpCustColors);
    if (outcome.result != DialogResult::Confirmed) return 0;
    cc.rgbResult = outcome.rgb & 0xFFFFFF;
    return 1;
}

std::int32_t ChooseFontA(CHOOSEFONT& cf) {
    CommonDialogs::setExtendedError(0);
    if (cf.lStructSize != CHOOSEFONT_SIZE) return fail(CDERR_STRUCTSIZE);
    if (cf.Flags & CF_ENABLEHOOK) return fail(CDERR_NOHOOK);
    if (cf.Flags & CF_ENABLETEMPLATE) return fail(CDERR_NOTEMPLATE);
    if (!cf.lpLogFont) return fail(CDERR_INITIALIZATION);
    // Printer fonts alone need a printer to list them from.
    const bool screenFonts = cf.Flags & CF_SCREENFONTS;
    // A request that lacks CF_SCREENFONTS passes only when it asks for printer fonts and hDC is a
    // printer device context.
    if (!screenFonts && !((cf.Flags & CF_PRINTERFONTS) && CommonDialogs::isPrinterDC(cf.hDC)))
        return fail(CFERR_NOFONTS);
    if ((cf.Flags & CF_LIMITSIZE) && cf.nSizeMin > cf.nSizeMax) return fail(CFERR_MAXLESSTHANMIN);

    CommonDialogs::FontDialogOutcome chosen = CommonDialogs::backend().showFontDialog(cf);
    if (chosen.result == DialogResult::Failed) return fail(chosen.error);
    if (chosen.result != DialogResult::Confirmed) return 0;

    // The dialog offers no size outside the limits.
    if (cf.Flags & CF_LIMITSIZE)
        chosen.pointSizeTenths = qBound(cf.nSizeMin * 10, chosen.pointSizeTenths, cf.nSizeMax * 10);
    LOGFONT& lf = *cf.lpLogFont;
    // Tenths of a point become a negative character height in pixels, with 720 tenths to an inch:
    // were LogPixels 96, 120 tenths would give -round(120 * 96 / 720) = -16.
    lf.lfHeight = -rounded(chosen.pointSizeTenths * double(LogPixels) / 720.0);
    lf.lfWidth = 0;
    lf.lfWeight = chosen.weight;
    lf.lfItalic = chosen.italic ? 255 : 0;
    lf.lfUnderline = chosen.underline ? 255 : 0;
    lf.lfStrikeOut = chosen.strikeOut ? 255 : 0;
    // The face is cut to LF_FACESIZE - 1 bytes and copied over a zeroed array, so it always ends
    // in a NUL and no byte of the old name stays behind.
    const QByteArray face = CommonDialogs::toAnsi(chosen.faceName).left(LF_FACESIZE - 1);
    lf.lfFaceName.fill(0);
    std::copy(face.begin(), face.end(), lf.lfFaceName.begin());
    cf.iPointSize = chosen.pointSizeTenths;
    // A weight above 500 counts as bold; when both flags are set, the screen bit wins over the
    // printer bit.
    cf.nFontType = static_cast<std::uint16_t>((chosen.weight > 500 ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                                              (chosen.italic ? ITALIC_FONTTYPE : 0) |
                                              (screenFonts ? SCREEN_FONTTYPE : PRINTER_FONTTYPE));
    // The colour is written back only when the dialog offered effects.
    if (cf.Flags & CF_EFFECTS) cf.rgbColors = chosen.color & 0xFFFFFF;
    return 1;
}

std::int32_t GetSysColor(std::int32_t nIndex) {
    // Indices outside 0 to 30 give 0, which is black.
    if (nIndex < 0 || nIndex > 30) return 0;
    // Without a QGuiApplication there is no palette to ask, so the fixed table answers.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return ClassicColors[nIndex];
    const QPalette palette = QGuiApplication::palette();
    switch (nIndex) {
        case 4:  // menu
            return rgbOf(palette.color(QPalette::Window));
        case 5:  // window
            return rgbOf(palette.color(QPalette::Base));
        case 7:  // menu text
            return rgbOf(palette.color(QPalette::WindowText));
        case 8:  // window text
            return rgbOf(palette.color(QPalette::Text));
        case 13:  // highlight
            return rgbOf(palette.color(QPalette::Highlight));
        case 14:  // highlighted text
            return rgbOf(palette.color(QPalette::HighlightedText));
        case 15:  // button face
            return rgbOf(palette.color(QPalette::Button));
        case 18:  // button text
            return rgbOf(palette.color(QPalette::ButtonText));
        default:
            return ClassicColors[nIndex];
    }
}

namespace CommonDialogs {

FontDialogOutcome initialFont(const CHOOSEFONT& cf) {
    FontDialogOutcome font;
    font.color = cf.rgbColors;
    // Without CF_INITTOLOGFONTSTRUCT only the colour is taken, and the rest keeps the outcome's
    // defaults.
    if (!(cf.Flags & CF_INITTOLOGFONTSTRUCT) || !cf.lpLogFont) return font;
    const LOGFONT& lf = *cf.lpLogFont;
    const auto* face = reinterpret_cast<const char*>(lf.lfFaceName.data());
    // The face is read up to its first zero byte, or as all LF_FACESIZE bytes when there is none.
    font.faceName = fromAnsi(QByteArray(face, static_cast<qsizetype>(qstrnlen(face, LF_FACESIZE))));
    // The sign of the height is ignored and 0 keeps the default size; were LogPixels 96, -16 would
    // give round(16 * 720 / 96) = 120 tenths.
    if (lf.lfHeight != 0) font.pointSizeTenths = rounded(std::abs(double(lf.lfHeight)) * 720.0 / LogPixels);
    if (lf.lfWeight != 0) font.weight = lf.lfWeight;
    font.italic = lf.lfItalic != 0;
    font.underline = lf.lfUnderline != 0;
    font.strikeOut = lf.lfStrikeOut != 0;
    return font;
}

}  // namespace CommonDialogs
