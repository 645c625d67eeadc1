/*
 * Tests FitCaption, which resizes widgets, or shrinks their font, until their captions show whole.
 * Each test places labels, buttons or check boxes in a plain window and passes them to fitGroup
 * with a limit. It then checks geometry, point size and showsWhole. fitGroup returns one edge per
 * entry. It leaves a widget that already fits untouched and keeps the host font unless the group
 * lacks room, and then every member takes one smaller size.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>

#include "platform/ui/FitCaption.h"

namespace {

// Pixel width of the text in the widget's current font, the width a one-line caption needs.
int advance(const QWidget* w, const QString& text) { return w->fontMetrics().horizontalAdvance(text); }
// QFontInfo gives the size actually in use, so a shrunk font shows up here.
double pointSize(const QWidget* w) { return QFontInfo(w->font()).pointSizeF(); }

// Every label sits at y 10 and is 20 pixels high; only x and width differ between tests.
QLabel* label(QWidget* parent, const QString& text, int x, int width) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, 10, width, 20);
    return l;
}

}  // namespace

TEST(FitCaption, AControlWidensIntoItsFreeSpaceAndKeepsTheHostsFont) {
    QWidget window;
    const double hostSize = pointSize(&window);
    QLabel* fits = label(&window, "Fits", 10, 200);
    QLabel* wide = label(&window, "Files: 32767", 10, 20);
    const int needed = advance(wide, wide->text());
    QPushButton* button = new QPushButton("&Rebuild && Save", &window);
    button->setGeometry(400, 10, 30, 24);

    // The limit of 300 lies past the label, yet a caption that already fits is neither resized nor
    // given a font of its own.
    FitCaption::fitGroup({FitCaption::alone(fits, 300)});
    EXPECT_EQ(fits->geometry(), QRect(10, 10, 200, 20));  // already whole: left as designed
    EXPECT_FALSE(fits->testAttribute(Qt::WA_SetFont));

    // "wide" is 20 pixels and too narrow; with a limit 50 pixels beyond its needs it grows to
    // exactly the needed width, while the button's limit of 0 is a left bound it grows towards.
    const QList<int> edges = FitCaption::fitGroup(
        {FitCaption::alone(wide, 10 + needed + 50), FitCaption::aloneTowardsLeft(button, 0)});
    EXPECT_EQ(wide->geometry(), QRect(10, 10, needed, 20));
    // Its geometry of 400 plus 30 gives a right edge of 429, which stays while x moves left.
    EXPECT_EQ(button->geometry().right(), 429);  // grown to the left, right edge kept
    // Each edge is the side reached: one past the label's right edge, and the button's new left
    // edge.
    EXPECT_EQ(edges, QList<int>({10 + needed, button->x()}));
    for (QWidget* w : {static_cast<QWidget*>(wide), static_cast<QWidget*>(button)}) {
        EXPECT_EQ(pointSize(w), hostSize);
        EXPECT_TRUE(FitCaption::showsWhole(w, w->property("text").toString()));
    }
}

TEST(FitCaption, WithoutRoomTheWholeGroupTakesOneSmallerFont) {
    QWidget window;
    const double hostSize = pointSize(&window);
    QLabel* name = label(&window, "Name:", 10, 100);
    QLabel* file = label(&window, "Filename 1:", 10, 100);
    // With integer arithmetic a 100-pixel text gives room 80; both labels take that width, so
    // neither can show whole at the host size.
    const int room = advance(file, file->text()) * 8 / 10;  // a fifth too narrow
    name->resize(room, 20);
    file->resize(room, 20);

    // Both labels form one column of one row, with the limit at their shared right edge, 10 +
    // room.
    FitCaption::fitGroup({{{{{name}, {file}}}, 10 + room}});
    EXPECT_LT(pointSize(file), hostSize);
    EXPECT_EQ(pointSize(name), pointSize(file));  // "Name:" would fit, yet takes the group's size
    for (QLabel* l : {name, file}) {
        EXPECT_TRUE(FitCaption::showsWhole(l, l->text())) << l->text().toStdString();
        EXPECT_LE(l->geometry().right(), 10 + room);
    }
}

TEST(FitCaption, ColumnsOfARowMoveAlongKeepingTheirGaps) {
    QWidget window;
    QLabel* videoCaption = label(&window, "Video Sys.", 10, 20);
    videoCaption->setWordWrap(true);
    // A height of two font lines lets the caption wrap.
    videoCaption->setGeometry(10, 0, 20, 2 * videoCaption->fontMetrics().height());  // room for two lines
    auto* ntsc = new QCheckBox("NTSC", &window);
    ntsc->setGeometry(10, 40, 20, 20);
    QLabel* next = label(&window, "Artifacting:", 34, 200);  // 4 pixels after the first column

    // The row has two columns, the caption above the check box, which must fit both "NTSC" and
    // "PAL", then the next label; a limit of 1000 leaves room to widen.
    const QList<int> edges =
        FitCaption::fitGroup({{{{{videoCaption}, {ntsc, {"NTSC", "PAL"}}}, {{next}}}, 1000}});
    EXPECT_EQ(videoCaption->x(), 10);
    EXPECT_EQ(videoCaption->width(), ntsc->width());  // one column, one width
    EXPECT_GT(ntsc->width(), 20);
    // The second column keeps its original 4-pixel gap, 34 minus the first column's end at 30,
    // after the first column widens.
    EXPECT_EQ(next->x(), ntsc->geometry().right() + 1 + 4);
    EXPECT_EQ(edges, QList<int>({next->geometry().right() + 1}));
    for (const char* text : {"NTSC", "PAL"}) EXPECT_TRUE(FitCaption::showsWhole(ntsc, text));
    // The caption wraps within its height rather than widening its column to one line.
    EXPECT_TRUE(FitCaption::showsWhole(videoCaption, videoCaption->text()));
    EXPECT_LT(videoCaption->width(), advance(videoCaption, videoCaption->text()));
}
