#include "keys/EmulatorInterface.h"

#include <exception>

#include "platform/Keyboard.h"
#include "platform/Windows.h"

namespace {

// Runs the steps of a dialogue; any failure ends it quietly, as the emulator
// may have gone away or never come up.
template <typename Steps>
bool dialogue(Steps steps) {
    try {
        steps();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Opens one of the emulator's file prompts and answers it with a path. A
// path that cannot be typed (a line break) is refused before the prompt opens.
void answerPrompt(const QString& promptKeys, const QString& path) {
    const QString pathKeys = KeyStringLiteral(path);
    KeyString::parse(pathKeys);
    AppActivate(EmulatorWindowTitle);
    SendKeys(promptKeys);
    SendKeys(pathKeys);
    SendKeys(QStringLiteral("{ENTER}"));
}

void wait(const PauseFunction& pause, float seconds) {
    if (pause) pause(seconds);
}

}  // namespace

bool PutDiskIntoDrive(const QString& diskPath, const PauseFunction& pause) {
    return dialogue([&] {
        answerPrompt(QStringLiteral("%1"), diskPath);
        wait(pause, 1.0f);
        AppActivate(EmulatorWindowTitle);
        SendKeys(QStringLiteral("{ENTER}"));
    });
}

bool RequestScreenshot(const QString& snapshotPath, const PauseFunction& pause) {
    return dialogue([&] {
        answerPrompt(QStringLiteral("{F10}"), snapshotPath);
        wait(pause, 0.5f);
    });
}

bool ExitEmulator() {
    return dialogue([&] {
        AppActivate(EmulatorWindowTitle);
        SendKeys(QStringLiteral("%FE"));
    });
}
