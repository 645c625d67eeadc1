#include "cmd/convert/ConvertArguments.h"

#include "platform/files/Drives.h"

namespace ConvertArguments {
namespace {

const QString ConvertOption = QStringLiteral("/convert=");

}  // namespace

QString joined(const QStringList& pieces) {
    if (pieces.isEmpty()) return {};
    const QString whole = pieces.join(QLatin1Char(' '));
    if (Drives::isFullPath(whole)) return Drives::toHost(whole);
    // The first piece became a host path on its own; the rest is the Windows
    // text that followed it. Back to one Windows path, then to the host, so
    // that the rest is found without regard to case too.
    if (pieces.size() > 1 && pieces.first().startsWith(QLatin1Char('/'))) {
        const QString windows = Drives::toWindows(pieces.first());
        if (!windows.isEmpty()) {
            const QString host = Drives::toHost(windows + whole.mid(pieces.first().size()));
            if (!host.isEmpty()) return host;
        }
    }
    return whole;
}

Paths parse(const QStringList& arguments) {
    qsizetype option = -1;
    for (qsizetype i = 0; i < arguments.size() && option < 0; ++i)
        if (arguments.at(i).startsWith(ConvertOption, Qt::CaseInsensitive)) option = i;
    if (option <= 0) return {};
    QStringList target = arguments.mid(option);
    target.first() = target.first().mid(ConvertOption.size());
    if (target.first().isEmpty()) target.removeFirst();
    Paths paths{joined(arguments.mid(0, option)), joined(target)};
    if (paths.source.isEmpty() || paths.target.isEmpty()) return {};
    return paths;
}

}  // namespace ConvertArguments
