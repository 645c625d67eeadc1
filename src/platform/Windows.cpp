#include "platform/Windows.h"

#include "platform/KeyboardBackend.h"
#include "platform/RuntimeError.h"

bool TryAppActivate(const QString& title) { return KeyboardHost::backend().activateWindow(title); }

void AppActivate(const QString& title) {
    if (!TryAppActivate(title))
        throw RuntimeError(ErrorNumber::InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument"));
}
