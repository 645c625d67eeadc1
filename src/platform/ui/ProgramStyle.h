#pragma once

#include <QProxyStyle>

// The program's widget style: the platform's own, except that a scroll bar's
// thumb is drawn darker than its track. The toolkit's default style draws the
// thumb lighter than the track; a long thumb then reads as track, and the short
// stretch of track left beside it as a small thumb at the wrong end.
class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();

    // Makes it the style of the whole program (every window made afterwards).
    static void install();

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
};
