/*
 * Decides, before Qt starts, whether a window can be shown: first by an explicit platform choice,
 * then by X11, then by Wayland. It may set QT_QPA_PLATFORM so the QApplication made later uses
 * Wayland.
 */
#include "platform/ui/Desktop.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

namespace Desktop {
namespace {

bool waylandReachable() {
    const QString socket = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (socket.isEmpty()) return false;
    // A relative WAYLAND_DISPLAY names a socket under XDG_RUNTIME_DIR, so "wayland-0" is looked
    // for as "$XDG_RUNTIME_DIR/wayland-0".
    const QString path = socket.startsWith(QLatin1Char('/'))
                             ? socket
                             : qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/') + socket;
    if (!QFileInfo::exists(path)) return false;
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    // The socket alone is not enough: a file with "wayland" in its name must also exist in Qt's
    // platforms plugin folder.
    return !plugins.entryList({QStringLiteral("*wayland*")}, QDir::Files).isEmpty();
}

}  // namespace

bool reachable() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // Prefix checks also catch values that carry options after the name.
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return false;
    if (platform.startsWith("wayland")) return waylandReachable();
    if (!qgetenv("DISPLAY").isEmpty() && x11Opens()) return true;
    if (platform.isEmpty() && waylandReachable()) {
        // Without X11 Qt would not try Wayland on its own everywhere.
        qputenv("QT_QPA_PLATFORM", "wayland");
        return true;
    }
    return false;
}

}  // namespace Desktop
