/*
 * Forwards window activation to the keyboard backend, raising an error when it fails.
 */
#include "platform/keyboard/Windows.h"

#include "platform/keyboard/KeyboardBackend.h"

bool TryAppActivate(const QString& title) { return KeyboardHost::backend().activateWindow(title); }

void AppActivate(const QString& title) {
    if (!TryAppActivate(title)) raiseInvalidProcedureCall();
}
