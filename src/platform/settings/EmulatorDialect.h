#pragma once

#include <QString>

// The keys the emulator on this machine takes for the dialogues with its
// window. [Emulator] dialect= in orvalle.ini chooses: "atari800" for atari800
// started through orvalle-atari800, anything else (or nothing) for the
// platform emulator's own key strings.
namespace EmulatorDialect {

enum class Kind { KeyStrings, Atari800 };

Kind current();

// Where atari800, started by orvalle-atari800, saves its screen on F10. A
// "#" would read as a number pattern to atari800, so a settings folder
// holding one gives a place in the temporary folder instead.
QString atari800ScreenshotPath();

// Before F10: a screenshot left from an earlier request is removed, so only
// a new one is taken up.
void discardAtari800Screenshot();

// After F10: moves atari800's screenshot to a Windows path (replacing what is
// there, whole or not at all); false when atari800 has not written one or it
// could not be moved.
bool collectAtari800Screenshot(const QString& windowsPath);

}  // namespace EmulatorDialect
