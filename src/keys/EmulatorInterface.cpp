#include "keys/EmulatorInterface.h"

#include <exception>

#include "platform/LineValue.h"
#include "platform/RuntimeError.h"
#include "platform/keyboard/Keyboard.h"
#include "platform/keyboard/Windows.h"
#include "platform/settings/EmulatorDialect.h"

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
// path that cannot be one path (a line break, a double quote) is refused
// before the prompt opens.
void answerPrompt(const QString& promptKeys, const QString& path) {
    if (const QString problem = LineValue::problem({{QStringLiteral("The path"), path}}); !problem.isEmpty())
        throw RuntimeError(ErrorNumber::InvalidProcedureCall, problem);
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

bool speaksAtari800() { return EmulatorDialect::current() == EmulatorDialect::Kind::Atari800; }

}  // namespace

bool PutDiskIntoDrive(const QString& diskPath, const PauseFunction& pause) {
    // atari800 mounts a disk only from its own menu; a typed path would reach
    // the emulated machine as key presses.
    if (speaksAtari800()) return false;
    return dialogue([&] {
        answerPrompt(QStringLiteral("%1"), diskPath);
        wait(pause, 1.0f);
        AppActivate(EmulatorWindowTitle);
        SendKeys(QStringLiteral("{ENTER}"));
    });
}

bool RequestScreenshot(const QString& snapshotPath, const PauseFunction& pause) {
    // atari800 saves on F10 alone, where orvalle-atari800 told it to; the
    // picture is then moved to the path asked for.
    if (speaksAtari800())
        return dialogue([&] {
            EmulatorDialect::discardAtari800Screenshot();
            AppActivate(EmulatorWindowTitle);
            SendKeys(QStringLiteral("{F10}"));
            wait(pause, 0.5f);
            EmulatorDialect::collectAtari800Screenshot(snapshotPath);
        });
    return dialogue([&] {
        answerPrompt(QStringLiteral("{F10}"), snapshotPath);
        wait(pause, 0.5f);
    });
}

bool ExitEmulator(const PauseFunction& pause) {
    return dialogue([&] {
        AppActivate(EmulatorWindowTitle);
        if (!speaksAtari800()) {
            SendKeys(QStringLiteral("%FE"));
            return;
        }
        // In one of atari800's own dialogues (its file selector, which F10
        // opens over a crashed program) the first F9 only closes that.
        SendKeys(QStringLiteral("{F9}"));
        wait(pause, 0.5f);
        if (TryAppActivate(EmulatorWindowTitle)) SendKeys(QStringLiteral("{F9}"));
    });
}
