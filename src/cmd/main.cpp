#include "cmd/BatchInterpreter.h"
#include "platform/Drives.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cstdio>

namespace {

// Batch files are written in the ANSI code page; text that is not valid
// UTF-8 is read as Latin-1 so that every byte keeps a character.
QString decode(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

}  // namespace

// orvalle-cmd FILE.bat: runs a batch file written by this program. FILE may be
// a host path or a Windows path ("C:\AtariRun.bat").
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: orvalle-cmd FILE.bat\n");
        return 1;
    }
    const QString given = args.at(1);
    const bool windowsForm = given.size() >= 3 && given.at(1) == QLatin1Char(':') && given.at(2) == QLatin1Char('\\');
    const QString hostBatch = windowsForm ? Drives::toHost(given) : QFileInfo(given).absoluteFilePath();

    QFile file(hostBatch);
    if (hostBatch.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "The system cannot find the file specified.\n");
        appendCmdLog(QStringLiteral("%1: cannot be read").arg(given));
        return 1;
    }
    QStringList lines = decode(file.readAll()).split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);

    // Begin where the caller is, as the platform's interpreter does; when
    // no drive covers that folder, in the batch file's own folder.
    QString start = Drives::toWindows(QDir::currentPath());
    if (start.isEmpty())
        start = Drives::toWindows(QFileInfo(hostBatch).absolutePath());
    const QString batchName = windowsForm ? given : Drives::toWindows(hostBatch);

    BatchInterpreter interpreter(start.isEmpty() ? QStringLiteral("C:\\") : start);
    interpreter.run(lines, batchName.isEmpty() ? hostBatch : batchName);
    return 0;
}
