/*
 * Each box shown is appended to shown before its answer is taken from the front of a queue;
 * endProgram marks ended and throws ProgramEnded so the test gets control back instead of the
 * program ending.
 */
#include "common/ScriptedUi.h"

namespace Ui {

ScriptedBackend::ScriptedBackend() { setBackend(this); }
ScriptedBackend::~ScriptedBackend() { setBackend(nullptr); }

int ScriptedBackend::msgBox(const QString& prompt, int buttons, const QString& title) {
    shown.append({QStringLiteral("msgbox"), prompt, title, buttons});
    return msgBoxAnswers.isEmpty() ? Ok : msgBoxAnswers.takeFirst();
}

QString ScriptedBackend::inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    shown.append({QStringLiteral("input"), prompt, title, 0});
    return inputs.isEmpty() ? defaultText : inputs.takeFirst();
}

void ScriptedBackend::endProgram() {
    ended = true;
    throw ProgramEnded();
}

}  // namespace Ui
