/*
 * Shrinks a widget's font in half-point steps until its caption, without '&' marks, plus margin
 * fits the width.
 */
#include "platform/FitCaption.h"

#include <QFontMetrics>
#include <QWidget>

void FitCaption(QWidget* widget, int margin) {
    const QString text = widget->property("text").toString().remove(QLatin1Char('&'));
    QFont font = widget->font();
    // Stops at 6 points or less, fitted or not.
    while (font.pointSizeF() > 6 && QFontMetrics(font).horizontalAdvance(text) + margin > widget->width())
        font.setPointSizeF(font.pointSizeF() - 0.5);
    widget->setFont(font);
}
