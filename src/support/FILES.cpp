#include "support/FILES.h"
#include "platform/Drives.h"
#include <QFileInfo>
bool FileExists(const QString& path) { if (path.trimmed().isEmpty()) return false; QFileInfo i(Drives::toHost(path)); return i.exists() && !i.isDir(); }
QString GetFileExtension(const QString& path) { const qsizetype i = path.lastIndexOf('.'); return i < 0 ? path : path.mid(i + 1); }
