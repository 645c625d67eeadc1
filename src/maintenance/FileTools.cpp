#include "maintenance/FileTools.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <functional>
#include <utility>

#include "maintenance/FolderBranch.h"
#include "maintenance/ZipExtractor.h"
#include "platform/Drives.h"
#include "platform/FileSystem.h"
#include "platform/LineBreaks.h"
#include "platform/ReadSignal.h"
#include "platform/RuntimeError.h"
#include "platform/Settings.h"
#include "platform/Shell.h"
#include "platform/Ui.h"
#include "store/SharedState.h"
#include "support/BatchFile.h"
#include "support/BatchRunners.h"
#include "support/StringFuncs.h"

namespace AtariModules {
namespace {

constexpr int BadFileName = 52;
const QChar Quote = QLatin1Char('"');

QString withFinalBackslash(const QString& sPath) {
    return sPath.endsWith(QLatin1Char('\\')) ? sPath : sPath + QLatin1Char('\\');
}

// A name with a blank would reach the extractor as two arguments.
QString argument(const QString& name) {
    return name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('\t')) ? Quote + name + Quote : name;
}

void requireWalkable(const QString& sPath) {
    const QString problem = FolderTextProblem(sPath);
    if (!problem.isEmpty()) throw RuntimeError(BadFileName, problem);
}

// Why the ARC extractor that a batch line names would not start, as the
// interpreter looks for it; empty when it is there.
QString missingExtractor(const QString& program) {
    if (!ShellCommand::resolveProgram(program, QString()).isEmpty()) return {};
    return QStringLiteral("kept: the ARC extractor %1 was not found (set arcx= under [Programs] in %2)")
        .arg(program, Settings::iniPath());
}

// The frame shared by the three tools: a folder's matching plain files
// first, then every subfolder that is not hidden, listed after the files
// were handled.
class ToolWalk {
public:
    using FileHandler = std::function<void(ToolWalk& walk, const QString& sPath, const QString& hostFolder,
                                           const QString& name)>;

    ToolWalk(const QString& sPattern, FileHandler onFile) : pattern_(sPattern), onFile_(std::move(onFile)) {}

    QStringList run(const QString& sPath) {
        requireWalkable(sPath);
        const QString folder = withFinalBackslash(sPath);
        walk(folder, FileSystem::hostPath(folder), 0);
        return leftAlone_;
    }

    // A folder made by unpacking an archive.
    void madeFolder(const QString& hostFolder) { made_.insert(QDir::cleanPath(hostFolder)); }
    void leftAlone(const QString& path, const QString& reason) {
        leftAlone_.append(path + QStringLiteral(": ") + reason);
    }
    // The batch step of a file failed: the walk ends there.
    [[noreturn]] void stopAt(const QString& path, const RuntimeError& cause) {
        throw ToolStopped(cause, path, leftAlone_);
    }

private:
    QList<FileSystem::Entry> listed(const QString& sPath, const QString& hostFolder, const QString& pattern,
                                    int filter) {
        try {
            return FileSystem::listHostFolder(hostFolder, pattern, filter);
        } catch (const RuntimeError& e) {
            throw RuntimeError(e.number(), QStringLiteral("%1: %2").arg(e.description(), sPath), e.source());
        }
    }

    void walk(const QString& sPath, const QString& hostFolder, int nesting) {
        if (!branch_.enter(hostFolder)) return;
        for (const FileSystem::Entry& entry : listed(sPath, hostFolder, pattern_, FileSystem::Normal)) {
            // A file another walk took away meanwhile is passed over.
            if (entry.isFolder() || !QFileInfo::exists(hostFolder + QLatin1Char('/') + entry.name)) continue;
            onFile_(*this, sPath, hostFolder, entry.name);
        }
        QStringList subfolders;
        for (const FileSystem::Entry& entry :
             listed(sPath, hostFolder, QStringLiteral("*"), FileSystem::Directory))
            if (entry.isWalkableFolder() && !entry.name.startsWith(QLatin1Char('.')))
                subfolders.append(entry.name);
        for (const QString& name : subfolders) {
            const QString host = QDir::cleanPath(hostFolder + QLatin1Char('/') + name);
            const int depth = nesting + (made_.contains(host) ? 1 : 0);
            // An archive holding itself in a folder would be unpacked without end.
            if (depth > MaxUnpackNesting) {
                leftAlone(
                    sPath + name + QLatin1Char('\\'),
                    QStringLiteral("not entered: unpacked from %1 archives within each other").arg(depth));
                continue;
            }
            walk(sPath + name + QLatin1Char('\\'), host, depth);
        }
        branch_.leave();
    }

    QString pattern_;
    FileHandler onFile_;
    FolderBranch branch_;
    QSet<QString> made_;
    QStringList leftAlone_;
};

}  // namespace

QString FolderTextProblem(const QString& sPath) {
    if (sPath.contains(Quote))
        return QStringLiteral(
                   "The folder %1 holds a double quote, which no folder name can hold. Please correct it.")
            .arg(sPath);
    if (LineBreaks::holds(sPath))
        return QStringLiteral(
                   "The folder %1 holds a line break, which no folder name can hold. Please correct it.")
            .arg(LineBreaks::shown(sPath));
    // The batch lines take the drive and the first "\" off by position.
    if (!Drives::isFullPath(sPath))
        return QStringLiteral(
                   "The folder \"%1\" is not a full folder path such as D:\\Atari\\. Please correct it.")
            .arg(sPath);
    return {};
}

QString StrippedName(const QString& sName) {
    return ReplaceText(ReplaceText(sName, QStringLiteral("("), QString(), BinaryCompare), QStringLiteral(")"),
                       QString(), BinaryCompare);
}

QStringList UnArcBatchLines(const QString& sPath, const QString& sName) {
    return {QStringLiteral("D:"), QStringLiteral("cd \"\\") + sPath.mid(3) + Quote,
            QStringLiteral("D:\\atari\\arcx -r ") + argument(sName) + QLatin1Char(' ') +
                argument(sName.chopped(4))};
}

QStringList UnpackBatchLines(const QString& sPath, const QString& sName, const QString& sAtariFolder) {
    return {QStringLiteral("cd \"") + sPath.mid(2) + Quote,
            sAtariFolder + QStringLiteral("arcx -r ") + argument(sName), QString(), QStringLiteral("exit"),
            QString()};
}

namespace {

void renameThroughBatch(ToolWalk& walk, const QString& folder, const QString& name, const QString& newName) {
    try {
        RunDos(QStringLiteral("Ren ") + Quote + folder + name + Quote + QLatin1Char(' ') + Quote + newName +
                   Quote,
               {{QStringLiteral("The file"), folder + name}, {QStringLiteral("The new name"), newName}});
    } catch (const RuntimeError& e) {
        walk.stopAt(folder + name, e);
    }
}

}  // namespace

QStringList StripParentheses(const QString& sPath, const QString& sPattern) {
    ToolWalk walk(sPattern, [&](ToolWalk& self, const QString& folder, const QString&, const QString& name) {
        if (name.contains(QLatin1Char('(')) || name.contains(QLatin1Char(')'))) {
            const QString newName = StrippedName(name);
            // "Ren" would refuse a taken name anyway; asking first saves its wait.
            if (newName.isEmpty())
                self.leftAlone(folder + name, QStringLiteral("no name is left without the parentheses"));
            else if (QFileInfo::exists(FileSystem::hostPath(folder + newName)))
                self.leftAlone(folder + name,
                               QStringLiteral("kept its name: %1 exists already").arg(newName));
            else
                renameThroughBatch(self, folder, name, newName);
        }
        Ui::doEvents();
    });
    return walk.run(sPath);
}

QStringList UnArcFolder(const QString& sPath, const QString& sPattern) {
    ToolWalk walk(sPattern, [&](ToolWalk& self, const QString& folder, const QString&, const QString& name) {
        if (name.size() <= 4) {
            self.leftAlone(folder + name,
                           QStringLiteral("no folder name is left without its last four characters"));
            return;
        }
        if (const QString missing = missingExtractor(QStringLiteral("D:\\atari\\arcx")); !missing.isEmpty()) {
            self.leftAlone(folder + name, missing);
            return;
        }
        bool made = false;
        try {
            FileSystem::MkDir(folder + name.chopped(4));
            self.madeFolder(FileSystem::hostPath(folder + name.chopped(4)));
            made = true;
        } catch (const RuntimeError&) {
            // The folder is there already.
        }
        const QString hostTarget = FileSystem::hostPath(folder + name.chopped(4));
        ReadSignal::RunEnd end = ReadSignal::RunEnd::CutShort;
        try {
            end = RunBatchFileToEnd(
                RunFileBatch, UnArcBatchLines(folder, name),
                {{QStringLiteral("The folder"), folder}, {QStringLiteral("The archive"), name}},
                WindowStyle::MinimizedFocus, QStringLiteral("c:\\runfile.bat"));
        } catch (const RuntimeError& e) {
            if (made) QDir().rmdir(hostTarget);  // made for this archive, and still empty
            self.stopAt(folder + name, e);
        }
        // The archive is the only whole copy of its files until the
        // extractor has said that it placed every one of them.
        if (end == ReadSignal::RunEnd::Complete) {
            try {
                FileSystem::Kill(folder + name);
            } catch (const RuntimeError& e) {
                self.leftAlone(
                    folder + name,
                    QStringLiteral("kept: unpacked, but it cannot be deleted (%1)").arg(e.description()));
            }
        } else {
            self.leftAlone(folder + name,
                           end == ReadSignal::RunEnd::Incomplete
                               ? QStringLiteral("kept: not everything in it was unpacked (the extractor's "
                                                "message and orvalle-cmd.log say why)")
                               : QStringLiteral("kept: its unpacking was ended before it was complete"));
            if (made) QDir().rmdir(hostTarget);  // only while it is still empty
        }
        Ui::doEvents();
    });
    return walk.run(sPath);
}

QStringList UnpackArchives(const QString& sPath, const QString& sPattern, ZipExtractor& XceedZip) {
    requireWalkable(AtariFolder);
    ToolWalk walk(sPattern, [&](ToolWalk& self, const QString& folder, const QString&, const QString& name) {
        const QString ending = name.right(4).toLower();
        if (ending == QStringLiteral(".zip")) {
            XceedZip.ZipFilename = folder + name;
            XceedZip.UnzipToFolder = folder;
            XceedZip.PreservePaths = true;
            bool complete = false;
            try {
                XceedZip.Unzip();
                complete = XceedZip.outcome().complete();
                for (const QString& skipped : XceedZip.outcome().skipped)
                    self.leftAlone(folder + name, QStringLiteral("kept: ") + skipped);
            } catch (const RuntimeError& e) {
                self.leftAlone(folder + name, QStringLiteral("kept: ") + e.description());
            }
            for (const QString& made : XceedZip.outcome().madeFolders) self.madeFolder(made);
            Ui::doEvents();
            if (complete && !name.contains(QLatin1Char('('))) {
                try {
                    FileSystem::Kill(folder + name);
                } catch (const RuntimeError&) {
                }
            }
        } else if (ending == QStringLiteral(".arc")) {
            if (const QString missing = missingExtractor(AtariFolder + QStringLiteral("arcx"));
                !missing.isEmpty()) {
                self.leftAlone(folder + name, missing);
            } else {
                try {
                    RunBatchFile(RunMeBatch, UnpackBatchLines(folder, name, AtariFolder),
                                 {{QStringLiteral("The folder"), folder},
                                  {QStringLiteral("The archive"), name},
                                  {QStringLiteral("The Atari folder"), AtariFolder}},
                                 WindowStyle::MinimizedFocus);
                } catch (const RuntimeError& e) {
                    self.stopAt(folder + name, e);
                }
                Ui::doEvents();
            }
        }
        Ui::doEvents();
    });
    return walk.run(sPath);
}

}  // namespace AtariModules
