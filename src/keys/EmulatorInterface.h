#pragma once

#include <QString>
#include <functional>

// The running emulators' windows and the fixed keystroke dialogues with them.

// The title prefix of the emulator's window.
inline constexpr char EmulatorWindowTitle[] = "Atari800Win Plus 4.0:";

// The title of the command-line emulator's window (BASIC listings).
inline constexpr char CommandLineEmulatorTitle[] = "Atari800";

// A wait in seconds that keeps the program's windows alive (Pause).
using PauseFunction = std::function<void(float seconds)>;

// Each dialogue activates the emulator's window before it types. It ends at
// the first step that fails (no such window, keys refused), silently, and
// answers whether it got through every step. Paths are typed exactly as
// written, whatever characters they hold; a path holding a line break or a
// double quote is never typed (the dialogue ends before its first key).
//
// With atari800 (EmulatorDialect), the screenshot is F10 alone and its file
// is moved to the path asked for, the exit is F9, and there is no disk
// dialogue: PutDiskIntoDrive sends nothing and answers false.

// Disk into a drive: Alt+1, the disk's full path, Enter; 1 s; activate the
// window again and confirm with Enter.
bool PutDiskIntoDrive(const QString& diskPath, const PauseFunction& pause);

// Screenshot: F10, the full path of the picture to write, Enter; 0.5 s.
bool RequestScreenshot(const QString& snapshotPath, const PauseFunction& pause);

// Exit: Alt+F, then E. (atari800: F9, and once more after 0.5 s while its
// window is still there.)
bool ExitEmulator(const PauseFunction& pause = nullptr);
