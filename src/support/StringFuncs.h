#pragma once

#include <QString>

// Compare modes of ReplaceText.
constexpr int BinaryCompare = 0;  // characters compared exactly
constexpr int TextCompare = 1;    // without regard to case

// Every occurrence of sFind in sSource replaced by sReplace, left to right,
// without overlaps; replaced text is not searched again. An empty sFind
// leaves the source unchanged. A compare mode other than 0 or 1 raises 5.
QString ReplaceText(const QString& sSource, const QString& sFind, const QString& sReplace,
                    int lCompare = BinaryCompare);

// Waits about the given seconds while handling pending window events, so
// that the window stays alive and other handlers may run meanwhile. Always
// yields at least once, also for 0 or less.
void Pause(float sngSeconds);
