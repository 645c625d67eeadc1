/*
 * Drives the real Qt colour and font dialogs through whenShown, which acts on each dialog once it
 * is open. The checks then compare what the dialog started with and what it returned against
 * cCommonDialog's arguments.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QTimer>

#include "WhenShown.h"
#include "dialogs/StdFont.h"
#include "dialogs/cCommonDialog.h"

// The real dialog: it starts on the caller's colour and custom colours, and
// its choice comes back in the platform's &H00BBGGRR form.
TEST(ColourFontQt, ColourDialogConfirmsAColour) {
    QColor started;
    QColor customShown;
    // The callback's readings are stored and checked only after VBChooseColor returns.
    whenShown<QColorDialog>([&](QColorDialog* dialog) {
        started = dialog->currentColor();
        customShown = QColorDialog::customColor(2);
        dialog->setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog->accept();
    });
    cCommonDialog common;
    common.setCustomColor(2, 0x00FF0000);             // blue
    // In 0x00BBGGRR form, 0x000080FF is red FF, green 80, blue 00, so the dialog must open on
    // QColor(FF, 80, 00).
    cCommonDialog::ChooseColorArgs args{0x000080FF};  // orange
    ASSERT_TRUE(common.VBChooseColor(args)) << "no dialog answered";
    EXPECT_EQ(started, QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(customShown, QColor(0, 0, 0xFF));
    // QColor(0x12, 0x34, 0x56) comes back with red in the low byte: 0x00563412.
    EXPECT_EQ(args.Color, 0x00563412);
    EXPECT_EQ(common.APIReturn(), 1);
}

TEST(ColourFontQt, ColourDialogCancelled) {
    whenShown<QColorDialog>([](QColorDialog* dialog) { dialog->reject(); });
    cCommonDialog common;
    cCommonDialog::ChooseColorArgs args{0x00FFFFFF};
    EXPECT_FALSE(common.VBChooseColor(args));
    EXPECT_EQ(args.Color, -1);
    EXPECT_EQ(common.ExtendedError(), 0);
}

TEST(ColourFontQt, FontDialogConfirmsAFont) {
    QFont started, selected;
    whenShown<QFontDialog>([&](QFontDialog* dialog) {
        started = dialog->currentFont();
        QFont chosen = started;
        chosen.setPointSize(14);
        chosen.setItalic(false);
        dialog->setCurrentFont(chosen);
        dialog->accept();
        // The weight is compared with selectedFont rather than a fixed number, because the chosen
        // style may not exist as asked.
        selected = dialog->selectedFont();  // the styles the font database offers
    });
    StdFont font;
    font.setSize(12);
    font.setItalic(true);
    cCommonDialog::ChooseFontArgs args{&font};
    ASSERT_TRUE(cCommonDialog().VBChooseFont(args)) << "no dialog answered";
    EXPECT_DOUBLE_EQ(started.pointSizeF(), 12);
    EXPECT_TRUE(started.italic());
    EXPECT_DOUBLE_EQ(font.Size(), 14);
    EXPECT_EQ(font.Weight(), selected.weight());
    EXPECT_FALSE(font.Italic());
    // The name is capped at 31 characters.
    EXPECT_EQ(font.Name(), selected.family().left(31));
}
