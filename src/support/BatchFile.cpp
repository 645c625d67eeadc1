#include "support/BatchFile.h"

#include "platform/FileSystemStreams.h"
#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"

namespace {

constexpr int BadFileName = 52;

}  // namespace

void RefuseLineBreaks(const QString& batchPath, const QStringList& lines) {
    for (const QString& line : lines)
        if (LineBreaks::holds(line))
            throw RuntimeError(BadFileName,
                               QStringLiteral("Nothing was written to %1 and nothing was started. This line "
                                              "holds a line break (shown as \\n or \\r), which no file or "
                                              "folder name can hold and which would make it more than one "
                                              "command:\n%2")
                                   .arg(batchPath, LineBreaks::shown(line)));
}

void WriteBatchFile(const QString& batchPath, const QStringList& lines) {
    RefuseLineBreaks(batchPath, lines);
    FileSystem::TextFileWriter file(batchPath);
    for (const QString& line : lines) file.printLine(line);
    file.close();
}
