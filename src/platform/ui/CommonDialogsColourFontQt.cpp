/*
 * Shows the colour and font choices with Qt's own dialogs and turns the user's answer into the
 * outcome records the platform functions read. The colour dialog converts between the platform's
 * &H00BBGGRR integers and QColor through colorOf and rgbOf. It loads the caller's custom colours
 * into Qt's shared custom-colour slots before the dialog opens and reads them back afterwards. The
 * font dialog starts from initialFont, builds a QFont from it, and on confirm copies the chosen
 * face, size, weight and styles back.
 */
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <cmath>

#include "platform/ui/CommonDialogsQt.h"

namespace CommonDialogs {
namespace {

// Bits 0-7 are red, 8-15 green and 16-23 blue; for example, 0x00FF8000 gives red 0, green 0x80 and
// blue 0xFF.
QColor colorOf(std::int32_t rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

std::int32_t rgbOf(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

}  // namespace

ColorDialogOutcome showQtColorDialog(const CHOOSECOLOR& cc) {
    // Qt keeps 16 custom colours of its own: hand ours over and take them back.
    const int count = qMin(QColorDialog::customCount(), 16);
    // Reads lpCustColors only for indices below count, so the caller's array must hold at least
    // that many values.
    for (int i = 0; i < count; ++i) QColorDialog::setCustomColor(i, colorOf(cc.lpCustColors[i]));
    QColorDialog dialog(ownerWidget(cc.hwndOwner));
    // Qt's own dialog everywhere, with the custom colours always in view.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("Color"));
    dialog.setCurrentColor((cc.Flags & CC_RGBINIT) ? colorOf(cc.rgbResult) : QColor(Qt::black));
    const bool confirmed = dialog.exec() == QDialog::Accepted;

    ColorDialogOutcome outcome;
    for (int i = 0; i < 16; ++i)
        outcome.customColors[i] = i < count ? rgbOf(QColorDialog::customColor(i)) : cc.lpCustColors[i];
    if (!confirmed) return outcome;
    outcome.result = DialogResult::Confirmed;
    outcome.rgb = rgbOf(dialog.selectedColor());
    return outcome;
}

FontDialogOutcome showQtFontDialog(const CHOOSEFONT& cf) {
    const FontDialogOutcome start = initialFont(cf);
    QFont font;
    if (!start.faceName.isEmpty()) font.setFamily(start.faceName);
    font.setPointSizeF(start.pointSizeTenths / 10.0);
    font.setWeight(static_cast<QFont::Weight>(qBound(1, start.weight, 1000)));
    font.setItalic(start.italic);
    font.setUnderline(start.underline);
    font.setStrikeOut(start.strikeOut);

    QFontDialog dialog(font, ownerWidget(cf.hwndOwner));
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    dialog.setWindowTitle(QStringLiteral("Font"));
    // Without the effects part the user cannot change underline or strikeout.
    const bool effects = cf.Flags & CF_EFFECTS;
    if (!effects)
        for (QGroupBox* box : dialog.findChildren<QGroupBox*>()) box->hide();

    FontDialogOutcome chosen = start;
    if (dialog.exec() != QDialog::Accepted) {
        chosen.result = DialogResult::Cancelled;
        return chosen;
    }
    const QFont f = dialog.selectedFont();
    chosen.result = DialogResult::Confirmed;
    chosen.faceName = f.family();
    // Rounds to the nearest tenth of a point, so 10.5 pt becomes 105.
    chosen.pointSizeTenths = static_cast<std::int32_t>(std::nearbyint(f.pointSizeF() * 10));
    chosen.weight = f.weight();
    chosen.italic = f.italic();
    // Without effects, underline and strikeout stay as initialFont gave them.
    if (effects) {
        chosen.underline = f.underline();
        chosen.strikeOut = f.strikeOut();
    }
    return chosen;
}

}  // namespace CommonDialogs
