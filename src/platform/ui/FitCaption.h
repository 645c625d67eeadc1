#pragma once

#include <QList>
#include <QStringList>

class QWidget;

// Windows are laid out at their designed positions and sizes, which suit the
// platform's small dialog font. Where the host's font is wider, a control's
// text must still show whole: the control widens into the free space beside
// it, and where that is not enough, its whole group takes one smaller font
// rather than each control a size of its own.
//
// Labels, buttons, check boxes and combo boxes (the text in the box) are
// measured; word-wrapped labels may wrap within their height.
namespace FitCaption {

// The room kept between a control that widened and its neighbour.
inline constexpr int Spacing = 2;

// A control and every text it may show; none given: its present text, and
// for a combo box its items too.
struct Control {
    QWidget* widget = nullptr;
    QStringList texts = {};
};

// Controls side by side. A column is one or more controls sharing a left
// edge and a width (a caption above its box). A column widens as far as its
// widest text needs, and the columns after it move along, keeping their
// gaps, up to `limit`, the far edge of the free space. A row that grows to
// the left lists its columns right to left and its limit is a left edge.
struct Row {
    QList<QList<Control>> columns;
    int limit = 0;
    bool towardsLeft = false;
};

// A control alone in its row.
Row alone(QWidget* widget, int limit, const QStringList& texts = {});
Row aloneTowardsLeft(QWidget* widget, int limit, const QStringList& texts = {});

// Fits a group of rows: every control keeps its font's family and weight,
// all at one size: the size they have when every row fits with it, else
// the largest one, half a point at a time down to 6 points, at which they
// all fit; then each column takes the width its texts need. Returns the
// edge each row reaches (the left edge for a row that grows to the left).
QList<int> fitGroup(const QList<Row>& rows);

// The texts a control shows: its text, and a combo box's items.
QStringList textsOf(const QWidget* widget);

// Whether the text shows whole in the control as it stands: on one line
// within the room the control's style gives its text, or for a word-wrapped
// label every line within its width and all lines within its height.
bool showsWhole(const QWidget* widget, const QString& text);

}  // namespace FitCaption
