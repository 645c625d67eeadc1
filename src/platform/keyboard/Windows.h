#pragma once

#include <QString>

// Top-level windows of other programs.

// Brings to the front and focuses the top-level window whose title is title,
// or else the topmost one whose title begins with it (without regard to case).
// Raises RuntimeError 5 "Invalid procedure call or argument" when there is no
// such window or it cannot take the focus.
void AppActivate(const QString& title);

// The same, answering false instead of raising.
bool TryAppActivate(const QString& title);
