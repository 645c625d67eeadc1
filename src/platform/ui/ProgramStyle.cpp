/*
 * Draws scroll bars as the base style does, then paints a thumb over each one, outlined in the
 * palette's Dark colour and filled with Mid, or with Dark while hovered or pressed.
 */
#include "platform/ui/ProgramStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleOptionSlider>

ProgramStyle::ProgramStyle() : QProxyStyle() {}

// QApplication takes ownership of the style.
void ProgramStyle::install() { QApplication::setStyle(new ProgramStyle); }

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control != CC_ScrollBar) return;
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // Nothing to scroll: no thumb to show.
    if (!bar || !(bar->subControls & SC_ScrollBarSlider) || bar->maximum <= bar->minimum) return;
    // The proxy passes this to the base style, so the thumb lands where the base drew its own.
    const QRect thumb = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
    if (thumb.isEmpty()) return;
    // Darker again while the mouse is on it or drags it.
    const bool active =
        (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
    painter->save();
    painter->setPen(bar->palette.color(QPalette::Dark));
    painter->setBrush(bar->palette.color(active ? QPalette::Dark : QPalette::Mid));
    // The rect is one pixel in on the right and bottom, since an outlined rect is drawn one pixel
    // larger than its size.
    painter->drawRect(thumb.adjusted(0, 0, -1, -1));
    painter->restore();
}
