/*
 * Runs the platform's colour and font pickers for caller argument records. Each method turns the
 * record's fields into the dialog structure, calls it through callDialog and copies the choices
 * back only on success. The colour picker shares a sixteen-entry custom colour table with
 * CustomColor and setCustomColor, and whichever of the three runs first fills that table from the
 * system colours. The font picker reads a caller's StdFont and then rewrites it, converting its
 * face name through StringToBytes and BytesToString.
 */
#include <QByteArray>

#include "dialogs/DialogErrors.h"
#include "dialogs/Printer.h"
#include "dialogs/StdFont.h"
#include "dialogs/cCommonDialog.h"
#include "platform/ui/CommonDialogsAnsi.h"
#include "platform/ui/CommonDialogsColourFont.h"
#include "platform/ui/Ui.h"

namespace {

// Hooks, templates (and for fonts the Apply button) cannot be offered
// through this class.
constexpr std::int32_t ColorHookAndTemplateCleared = static_cast<std::int32_t>(0xFFFFFFCF);
constexpr std::int32_t FontHookTemplateAndApplyCleared = static_cast<std::int32_t>(0xFFFFFDE7);

}  // namespace

bool cCommonDialog::VBChooseColor(ChooseColorArgs& a) {
    // APIReturn and ExtendedError keep the last member's values until the call.
    CHOOSECOLOR cc;
    cc.lStructSize = CHOOSECOLOR_SIZE;
    if (a.Owner != -1) cc.hwndOwner = a.Owner;
    cc.rgbResult = a.Color;
    // CC_RGBINIT makes the dialog open on a.Color. The caller's own flags are ORed in before the
    // mask, so hook and template bits are dropped whoever set them.
    cc.Flags = (CC_RGBINIT | (a.AnyColor ? CC_ANYCOLOR : CC_SOLIDCOLOR) | (a.FullOpen ? CC_FULLOPEN : 0) |
                (a.DisableFullOpen ? CC_PREVENTFULLOPEN : 0) | a.flags) &
               ColorHookAndTemplateCleared;
    if (!CustomColorsLoaded) LoadSystemCustomColors();
    cc.lpCustColors = CustomColors.data();
    // On a cancel or failure the caller's colour is replaced by -1, not kept.
    if (!callDialog(ChooseColorA, cc)) {
        a.Color = -1;
        return false;
    }
    a.Color = cc.rgbResult;
    return true;
}

void cCommonDialog::LoadSystemCustomColors() {
    // Entry i takes the system colour of index i. The flag then stops later calls from overwriting
    // colours set since.
    for (int i = 0; i < 16; ++i) CustomColors[i] = GetSysColor(i);
    CustomColorsLoaded = true;
}

std::int32_t cCommonDialog::CustomColor(std::int16_t i) {
    if (!CustomColorsLoaded) LoadSystemCustomColors();
    // Indexes outside 0 to 15 answer -1 instead of reading past the table, and setCustomColor
    // ignores them.
    return i >= 0 && i <= 15 ? CustomColors[i] : -1;
}

void cCommonDialog::setCustomColor(std::int16_t i, std::int32_t iValue) {
    if (!CustomColorsLoaded) LoadSystemCustomColors();
    if (i >= 0 && i <= 15) CustomColors[i] = iValue;
}

bool cCommonDialog::VBChooseFont(ChooseFontArgs& a) {
    apiReturn_ = 0;
    extendedError_ = 0;

    // The caller's PrinterDC and flags take these values at once.
    if (a.PrinterDC == -1) {
        a.PrinterDC = 0;
        if (a.flags & CF_PRINTERFONTS) a.PrinterDC = Printer::current().hDC();
    } else {
        a.flags |= CF_PRINTERFONTS;
    }
    if (!(a.flags & CF_PRINTERFONTS)) a.flags |= CF_SCREENFONTS;
    if (a.Color != 0) a.flags |= CF_EFFECTS;
    if (a.MinSize != 0 || a.MaxSize != 0) a.flags |= CF_LIMITSIZE;
    a.flags = (a.flags & FontHookTemplateAndApplyCleared) | CF_INITTOLOGFONTSTRUCT;

    if (!a.CurFont) DialogErrors::raise(91, QStringLiteral("Object variable or With block variable not set"));
    StdFont& font = *a.CurFont;
    LOGFONT lf;
    // Size is in points. Times 20 gives twips, and divided by twips per pixel it gives pixels,
    // negated to name the character height: 12 pt at 15 twips per pixel gives -16.
    lf.lfHeight = -DialogErrors::toInt32(font.Size() * 20 / Ui::TwipsPerPixel);
    lf.lfWeight = font.Weight();
    lf.lfItalic = font.Italic() ? 255 : 0;
    lf.lfUnderline = font.Underline() ? 255 : 0;
    lf.lfStrikeOut = font.Strikethrough() ? 255 : 0;
    QByteArray face(LF_FACESIZE, '\0');
    QString name = font.Name();
    // The buffer already has LF_FACESIZE bytes, so the name is NUL-padded to that length,
    // converted, and its first LF_FACESIZE bytes are kept.
    StringToBytes(face, name);
    // The platform's face names end within the field: a longer name is cut
    // to 31 bytes rather than handed over without its end.
    face[LF_FACESIZE - 1] = '\0';
    std::copy(face.begin(), face.end(), lf.lfFaceName.begin());

    CHOOSEFONT cf;
    cf.lStructSize = CHOOSEFONT_SIZE;
    if (a.Owner != -1) cf.hwndOwner = a.Owner;
    cf.hDC = a.PrinterDC;
    cf.lpLogFont = &lf;
    // iPointSize is in tenths of a point: 12 pt goes in as 120 and comes back as 120 / 10.0.
    cf.iPointSize = DialogErrors::toInt32(font.Size() * 10);
    cf.Flags = a.flags;
    cf.rgbColors = a.Color;
    cf.nSizeMin = a.MinSize;
    cf.nSizeMax = a.MaxSize;
    if (!callDialog(ChooseFontA, cf)) return false;

    a.flags = cf.Flags;
    a.Color = cf.rgbColors;
    // Bold is taken from the font type the dialog reports, and the weight is set on its own after
    // it.
    font.setBold(cf.nFontType & BOLD_FONTTYPE);
    font.setItalic(lf.lfItalic != 0);
    font.setStrikethrough(lf.lfStrikeOut != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setWeight(DialogErrors::toInt16(lf.lfWeight));
    font.setSize(cf.iPointSize / 10.0);
    const QString faceName =
        BytesToString(QByteArray(reinterpret_cast<const char*>(lf.lfFaceName.data()), LF_FACESIZE));
    // The whole field is converted, so the name is cut at its first NUL.
    font.setName(faceName.left(faceName.indexOf(QChar(0))));
    return true;
}

void cCommonDialog::StringToBytes(QByteArray& bytes, QString& text) const {
    // An empty buffer is replaced by the whole converted text. A sized buffer keeps its size and
    // gets the converted text cut to fit, and the NUL padding is appended to the caller's text
    // itself.
    if (IsArrayUndimensioned(bytes)) {
        bytes = CommonDialogs::toAnsi(text);
        return;
    }
    const qsizetype n = bytes.size();
    if (text.size() < n) text += QString(n - text.size(), QChar(0));
    const QByteArray ansi = CommonDialogs::toAnsi(text).left(n);
    std::copy(ansi.begin(), ansi.end(), bytes.begin());
}

QString cCommonDialog::BytesToString(const QByteArray& bytes) const { return CommonDialogs::fromAnsi(bytes); }

bool cCommonDialog::IsArrayUndimensioned(const QByteArray& bytes) const { return bytes.isEmpty(); }
