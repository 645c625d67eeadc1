#pragma once

class QWidget;

// Windows are laid out at their designed sizes, which suit the platform's
// small dialog font. Where the host's font is wider, a caption (a label's or
// button's text) gets a smaller size, down to 6 points, rather than being cut
// off. margin: the room the widget needs besides the text, in pixels.
void FitCaption(QWidget* widget, int margin = 0);
