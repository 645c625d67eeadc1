#include "platform/keyboard/KeyboardBackend.h"

#include <QMutex>
#include <QMutexLocker>

#include "platform/RuntimeError.h"
#include "platform/keyboard/KeyboardRecorder.h"

namespace KeyboardHost {
namespace {

QMutex& mutex() {
    static QMutex m;
    return m;
}

std::shared_ptr<KeyboardBackend>& current() {
    static std::shared_ptr<KeyboardBackend> b;
    return b;
}

// A program that draws offscreen (tests, headless runs) has no desktop to
// type into, even when a DISPLAY happens to be set.
bool showsWindowsOnX11() {
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    if (qpa.startsWith("offscreen") || qpa.startsWith("minimal") || qpa.startsWith("wayland")) return false;
    return !qgetenv("DISPLAY").isEmpty();
}

}  // namespace

KeyboardBackend& backend() {
    QMutexLocker lock(&mutex());
    auto& b = current();
    if (!b) {
        if (showsWindowsOnX11()) b = makeX11Backend();
        if (!b) b = std::make_shared<KeyboardRecorder>();
    }
    return *b;
}

void setBackend(std::shared_ptr<KeyboardBackend> backend) {
    QMutexLocker lock(&mutex());
    current() = std::move(backend);
}

}  // namespace KeyboardHost

int chooseWindow(const QStringList& titlesTopmostFirst, const QString& title) {
    if (title.isEmpty()) return -1;
    for (int i = 0; i < titlesTopmostFirst.size(); ++i)
        if (titlesTopmostFirst.at(i).compare(title, Qt::CaseInsensitive) == 0) return i;
    for (int i = 0; i < titlesTopmostFirst.size(); ++i)
        if (titlesTopmostFirst.at(i).startsWith(title, Qt::CaseInsensitive)) return i;
    return -1;
}

void raiseInvalidProcedureCall() {
    throw RuntimeError(ErrorNumber::InvalidProcedureCall,
                       QStringLiteral("Invalid procedure call or argument"));
}
