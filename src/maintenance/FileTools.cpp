#include "maintenance/FileTools.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <functional>
#include <optional>
#include <utility>

#include "maintenance/BatchRename.h"
#include "maintenance/FolderBranch.h"
#include "maintenance/HeldWalk.h"
#include "maintenance/ZipExtractor.h"
#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"
#include "platform/files/Drives.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderNames.h"
#include "platform/files/HeldFolder.h"
#include "platform/processes/ReadSignal.h"
#include "platform/processes/Shell.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Ui.h"
#include "store/SharedState.h"
#include "support/BatchFile.h"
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
// were handled. Each folder is held from the moment it is entered
// (HeldWalk.h); names that cannot be Windows names, and folders at whose
// names a link stands by the time they are entered, are named as left alone.
class ToolWalk {
public:
    using FileHandler = std::function<void(ToolWalk& walk, const QString& sPath, const HeldFolder& folder,
                                           const QString& name)>;

    ToolWalk(const QString& sPattern, FileHandler onFile) : pattern_(sPattern), onFile_(std::move(onFile)) {}

    QStringList run(const QString& sPath) {
        requireWalkable(sPath);
        const QString folder = withFinalBackslash(sPath);
        walk(folder, NamingFolder(folder, [&] { return OpenWalkedFolder(folder); }), 0);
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
    void walk(const QString& sPath, const HeldFolder& folder, int nesting) {
        if (!branch_.enter(folder)) return;
        QList<FileSystem::Entry> passedOver;
        const QList<FileSystem::Entry> files = NamingFolder(
            sPath, [&] { return FileSystem::listHeld(folder, pattern_, FileSystem::Normal, &passedOver); });
        for (const FileSystem::Entry& entry : passedOver)
            leftAlone(sPath + LineBreaks::shown(entry.name),
                      QStringLiteral("passed over: ") + UnholdableName(entry.name));
        for (const FileSystem::Entry& entry : files) {
            // A file another walk took away meanwhile is passed over.
            if (entry.isFolder() || !IdentityAt(folder, entry.name)) continue;
            onFile_(*this, sPath, folder, entry.name);
        }
        passedOver.clear();
        QStringList subfolders;
        for (const FileSystem::Entry& entry : NamingFolder(sPath, [&] {
                 return FileSystem::listHeld(folder, QStringLiteral("*"), FileSystem::Directory, &passedOver);
             }))
            if (isSubfolder(entry)) subfolders.append(entry.name);
        for (const FileSystem::Entry& entry : passedOver)
            if (isSubfolder(entry))
                leftAlone(sPath + LineBreaks::shown(entry.name) + QLatin1Char('\\'),
                          QStringLiteral("not entered: ") + UnholdableName(entry.name));
        for (const QString& name : subfolders) {
            const QString sSubfolder = sPath + name + QLatin1Char('\\');
            const int depth =
                nesting + (made_.contains(QDir::cleanPath(folder.pathOf(QFile::encodeName(name)))) ? 1 : 0);
            // An archive holding itself in a folder would be unpacked without end.
            if (depth > MaxUnpackNesting) {
                leftAlone(
                    sSubfolder,
                    QStringLiteral("not entered: unpacked from %1 archives within each other").arg(depth));
                continue;
            }
            QString why;
            const HeldFolder entered =
                NamingFolder(sSubfolder, [&] { return EnterSubfolder(folder, name, &why); });
            if (entered.isOpen())
                walk(sSubfolder, entered, depth);
            else
                leftAlone(sSubfolder, why);
        }
        branch_.leave();
    }

    static bool isSubfolder(const FileSystem::Entry& entry) {
        return entry.isWalkableFolder() && !entry.name.startsWith(QLatin1Char('.'));
    }

    QString pattern_;
    FileHandler onFile_;
    FolderBranch branch_;
    QSet<QString> made_;
    QStringList leftAlone_;
};

// Deletes the archive name of the held folder once it has been unpacked
// whole, relative to the folder, and only while the file at its name is
// still the one that was unpacked (unpacked: its identity then).
void deleteUnpacked(ToolWalk& walk, const QString& sPath, const HeldFolder& folder, const QString& name,
                    const std::optional<FileIdentity>& unpacked) {
    const std::optional<FileIdentity> now = IdentityAt(folder, name);
    if (!now) return;  // gone already
    if (now != unpacked) {
        walk.leftAlone(
            sPath + name,
            QStringLiteral("not deleted: the file now at its name is not the archive that was unpacked"));
        return;
    }
    try {
        FileSystem::KillAt(folder, name);
    } catch (const RuntimeError& e) {
        walk.leftAlone(sPath + name,
                       QStringLiteral("kept: unpacked, but it cannot be deleted (%1)").arg(e.description()));
    }
}

// Why an archive whose unpacking did not end well is kept.
QString keptBecause(ReadSignal::RunEnd end) {
    switch (end) {
        case ReadSignal::RunEnd::Incomplete:
            return QStringLiteral(
                "kept: not everything in it was unpacked (the extractor's message and orvalle-cmd.log say "
                "why)");
        case ReadSignal::RunEnd::Killed:
            return QStringLiteral(
                "kept: the extractor was killed before it had finished (orvalle-cmd.log names the signal)");
        default:
            return QStringLiteral("kept: its unpacking was ended before it was complete");
    }
}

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

namespace {

// The drive letter of a full folder path, as the line that changes to it.
QString driveLine(const QString& sPath) { return sPath.left(1).toUpper() + QLatin1Char(':'); }

// The folder that the drive line and the cd line (cd "\...\") at the head
// of a tool's batch file lead the interpreter to.
QString folderOfLines(const QStringList& lines) { return lines.at(0) + lines.at(1).mid(4).chopped(1); }

}  // namespace

QStringList UnArcBatchLines(const QString& sPath, const QString& sName) {
    return {driveLine(sPath), QStringLiteral("cd \"\\") + sPath.mid(3) + Quote,
            QStringLiteral("D:\\atari\\arcx -r ") + argument(sName) + QLatin1Char(' ') +
                argument(sName.chopped(4))};
}

QStringList UnpackBatchLines(const QString& sPath, const QString& sName, const QString& sAtariFolder) {
    return {driveLine(sPath),
            QStringLiteral("cd \"") + sPath.mid(2) + Quote,
            sAtariFolder + QStringLiteral("arcx -r ") + argument(sName),
            QString(),
            QStringLiteral("exit"),
            QString()};
}

QStringList StripParentheses(const QString& sPath, const QString& sPattern) {
    ToolWalk walk(
        sPattern, [&](ToolWalk& self, const QString& sFolder, const HeldFolder& folder, const QString& name) {
            if (name.contains(QLatin1Char('(')) || name.contains(QLatin1Char(')'))) {
                const QString newName = StrippedName(name);
                // "Ren" would refuse a taken name anyway; asking first saves its wait.
                if (newName.isEmpty()) {
                    self.leftAlone(sFolder + name, QStringLiteral("no name is left without the parentheses"));
                } else if (NameTaken(folder, newName)) {
                    self.leftAlone(sFolder + name,
                                   QStringLiteral("kept its name: %1 exists already").arg(newName));
                } else {
                    try {
                        if (const QString why = RenameThroughBatch(folder, sFolder, name, newName);
                            !why.isEmpty())
                            self.leftAlone(sFolder + name, why);
                    } catch (const RuntimeError& e) {
                        self.stopAt(sFolder + name, e);
                    }
                }
            }
            Ui::doEvents();
        });
    return walk.run(sPath);
}

QStringList UnArcFolder(const QString& sPath, const QString& sPattern) {
    ToolWalk walk(sPattern, [&](ToolWalk& self, const QString& sFolder, const HeldFolder& folder,
                                const QString& name) {
        if (name.size() <= 4) {
            self.leftAlone(sFolder + name,
                           QStringLiteral("no folder name is left without its last four characters"));
            return;
        }
        if (const QString missing = missingExtractor(QStringLiteral("D:\\atari\\arcx")); !missing.isEmpty()) {
            self.leftAlone(sFolder + name, missing);
            return;
        }
        // The folder named after the archive, as the extractor will find it.
        const QByteArray target = FolderNames::find(folder, name.chopped(4));
        const QString hostTarget = folder.pathOf(target);
        bool made = false;
        if (struct stat st; folder.statAt(target, &st) != 0) {
            FolderNames::adding(hostTarget, &folder);
            made = folder.make(target).isOpen();
            if (made) {
                FolderNames::added(hostTarget, &folder);
                self.madeFolder(hostTarget);
            }
        }
        // Made for this archive: taken away again only while still empty.
        const auto removeMade = [&] {
            if (made) folder.removeFolder(target);
        };
        // The batch lines name the folder by its path (a path by nature: the
        // interpreter finds it so); the archive they unpack is the one the
        // held folder holds only while that path leads to it.
        const QStringList lines = UnArcBatchLines(sFolder, name);
        if (!LeadsTo(folderOfLines(lines), folder)) {
            removeMade();
            self.leftAlone(sFolder + name,
                           QStringLiteral("kept: not unpacked: ") + NoLongerLeadsThere(folderOfLines(lines)));
            return;
        }
        const std::optional<FileIdentity> archive = IdentityAt(folder, name);
        ReadSignal::RunEnd end = ReadSignal::RunEnd::CutShort;
        try {
            end = RunBatchFileToEnd(
                RunFileBatch, lines,
                {{QStringLiteral("The folder"), sFolder}, {QStringLiteral("The archive"), name}},
                WindowStyle::MinimizedFocus, QStringLiteral("c:\\runfile.bat"));
        } catch (const RuntimeError& e) {
            removeMade();
            self.stopAt(sFolder + name, e);
        }
        // The archive is the only whole copy of its files until the
        // extractor has said that it placed every one of them.
        if (end == ReadSignal::RunEnd::Complete) {
            deleteUnpacked(self, sFolder, folder, name, archive);
        } else {
            self.leftAlone(sFolder + name, keptBecause(end));
            removeMade();
        }
        Ui::doEvents();
    });
    return walk.run(sPath);
}

QStringList UnpackArchives(const QString& sPath, const QString& sPattern, ZipExtractor& XceedZip) {
    requireWalkable(AtariFolder);
    ToolWalk walk(
        sPattern, [&](ToolWalk& self, const QString& sFolder, const HeldFolder& folder, const QString& name) {
            const QString ending = name.right(4).toLower();
            if (ending == QStringLiteral(".zip")) {
                XceedZip.ZipFilename = sFolder + name;
                XceedZip.UnzipToFolder = sFolder;
                XceedZip.PreservePaths = true;
                bool complete = false;
                try {
                    XceedZip.Unzip(folder, QFile::encodeName(name));
                    complete = XceedZip.outcome().complete();
                    for (const QString& skipped : XceedZip.outcome().skipped)
                        self.leftAlone(sFolder + name, QStringLiteral("kept: ") + skipped);
                } catch (const RuntimeError& e) {
                    self.leftAlone(sFolder + name, QStringLiteral("kept: ") + e.description());
                }
                for (const QString& made : XceedZip.outcome().madeFolders) self.madeFolder(made);
                Ui::doEvents();
                if (complete && !name.contains(QLatin1Char('(')))
                    deleteUnpacked(
                        self, sFolder, folder, name,
                        FileIdentity{XceedZip.outcome().archiveDevice, XceedZip.outcome().archiveInode});
            } else if (ending == QStringLiteral(".arc")) {
                if (const QString missing = missingExtractor(AtariFolder + QStringLiteral("arcx"));
                    !missing.isEmpty()) {
                    self.leftAlone(sFolder + name, missing);
                } else if (const QStringList lines = UnpackBatchLines(sFolder, name, AtariFolder);
                           !LeadsTo(folderOfLines(lines), folder)) {
                    // The batch lines name the folder by its path, a path by nature.
                    self.leftAlone(sFolder + name, QStringLiteral("not unpacked: ") +
                                                       NoLongerLeadsThere(folderOfLines(lines)));
                } else {
                    try {
                        RunBatchFile(RunMeBatch, lines,
                                     {{QStringLiteral("The folder"), sFolder},
                                      {QStringLiteral("The archive"), name},
                                      {QStringLiteral("The Atari folder"), AtariFolder}},
                                     WindowStyle::MinimizedFocus);
                    } catch (const RuntimeError& e) {
                        self.stopAt(sFolder + name, e);
                    }
                    Ui::doEvents();
                }
            }
            Ui::doEvents();
        });
    return walk.run(sPath);
}

}  // namespace AtariModules
