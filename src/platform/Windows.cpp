/*
 * Activates a window by its title through the keyboard backend; AppActivate raises when it fails.
 */
#include "platform/Windows.h"

#include "platform/KeyboardBackend.h"

bool TryAppActivate(const QString& title) { return KeyboardHost::backend().activateWindow(title); }

void AppActivate(const QString& title) {
    if (!TryAppActivate(title)) raiseInvalidProcedureCall();
}
