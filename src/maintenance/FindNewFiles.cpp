#include "maintenance/FindNewFiles.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <optional>
#include <utility>

#include "maintenance/BatchRename.h"
#include "maintenance/FileTools.h"
#include "maintenance/FolderBranch.h"
#include "maintenance/HeldWalk.h"
#include "maintenance/Rebuild.h"
#include "maintenance/cBinaryFileStream.h"
#include "maintenance/cCRC32.h"
#include "platform/LineBreaks.h"
#include "platform/RuntimeError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/HeldFolder.h"
#include "platform/ui/Ui.h"
#include "store/Catalogue.h"
#include "support/BatchRunners.h"
#include "support/FILES.h"
#include "support/StringFuncs.h"

namespace AtariModules {
namespace {

const QChar kQuote = QLatin1Char('"');

// The longest list of names the closing message shows per kind.
constexpr int kNamesShown = 20;

std::optional<QString> hostFolderOf(const QString& folder) {
    try {
        const QString host = FileSystem::hostPath(folder);
        if (QFileInfo(host).isDir()) return host;
    } catch (const RuntimeError&) {
        // a drive that is not mapped: no such folder
    }
    return std::nullopt;
}

// A host folder's device and inode (links followed), to tell whether two
// paths name one folder; none when it cannot be asked.
using FolderId = std::pair<dev_t, ino_t>;
std::optional<FolderId> folderId(const QString& hostFolder) {
    struct stat st;
    if (::stat(QFile::encodeName(hostFolder).constData(), &st) != 0) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

// One search of one pattern. Each folder is held from the moment it is
// entered (HeldWalk.h): it is listed and its files are read through the
// hold. The renames and copies go to the command interpreter as paths; each
// such path is checked to lead to the held folder just before it is handed
// over, and a folder whose path leads elsewhere is left there and named.
class NewFileWalk {
public:
    NewFileWalk(Catalogue& db, const QString& destination, const QString& spec, FindNewFilesReport& report)
        : db_(db), destination_(destination), spec_(spec), report_(report) {
        // Copies land in the destination; when it lies inside the source
        // tree the walk must not meet them again as new files.
        if (const std::optional<QString> host = hostFolderOf(destination)) destinationId_ = folderId(*host);
    }

    void walk(const QString& folder, const HeldFolder& held) {
        if (struct stat st;
            destinationId_ && held.stat(&st) == 0 && FolderId{st.st_dev, st.st_ino} == destinationId_)
            return;
        if (!branch_.enter(held)) return;
        QList<FileSystem::Entry> entries;
        try {
            // Hidden and system entries are not listed, hidden folders included.
            entries = FileSystem::listHeld(held, QStringLiteral("*"), FileSystem::Directory);
        } catch (const RuntimeError&) {
            unreadable(folder);
            branch_.leave();
            return;
        }
        // The folder's own files first; all subfolder names are collected
        // before the first is entered.
        QStringList subfolders;
        bool stillThere = true;
        for (const FileSystem::Entry& entry : entries) {
            if (entry.isFolder()) {
                if (entry.isWalkableFolder() && !entry.name.startsWith(QLatin1Char('.')))
                    subfolders.append(entry.name);
            } else if (stillThere && spec_.matches(entry.name)) {
                stillThere = handleFile(folder, held, entry.name);
            }
        }
        // The paths of its subfolders lead through it too.
        for (const QString& name : stillThere ? subfolders : QStringList()) {
            const QString subfolder = folder + name + QLatin1Char('\\');
            QString why;
            HeldFolder entered;
            try {
                entered = EnterSubfolder(held, name, &why);
            } catch (const RuntimeError&) {
                unreadable(subfolder);
                continue;
            }
            if (entered.isOpen())
                walk(subfolder, entered);
            else
                passedOver(subfolder, why);
        }
        branch_.leave();
    }

private:
    // False when the folder's path no longer leads to the held folder:
    // nothing more is handed over for it.
    bool handleFile(const QString& folder, const HeldFolder& held, QString name) {
        if (name.contains(QLatin1Char('(')) || name.contains(QLatin1Char(')'))) {
            // A name that another file holds already stays with that file;
            // this one keeps its own name and is handled under it.
            const QString newName = StrippedName(name);
            if (!newName.isEmpty() && !NameTaken(held, newName)) {
                QString why;
                runStep(folder + name, [&] { why = RenameThroughBatch(held, folder, name, newName); });
                if (why.isEmpty())
                    name = newName;
                else if (!LeadsTo(folder, held))
                    return leftPartWay(folder);
                else
                    report_.notRenamed.append(folder + name + QStringLiteral(": ") + why);
            }
        }

        qint32 crc = 0;
        qint32 length = 0;
        try {
            stream_.fileAt(folder + name, held, name);
            length = stream_.Length();
            crc = crc32_.GetFileCrc32(stream_);
        } catch (const RuntimeError&) {
            report_.unreadable.append(folder + name);
            return true;
        }
        // An empty file has the CRC 0, and so has nothing to compare.
        if (crc == 0) return true;
        if (!db_.programsOfTabWithCrc(EverythingTabNumber, QString::number(crc)).isEmpty()) return true;

        const QString target = NewFileTargetName(name);
        // The copy line names the file by its path.
        if (!LeadsTo(folder, held)) return leftPartWay(folder);
        runStep(folder + name, [&] {
            RunDos(CopyCommand(folder, name, destination_, target),
                   {{QStringLiteral("The file"), folder + name},
                    {QStringLiteral("The copy"), destination_ + target}});
        });
        if (!holds(destination_ + target, length, crc)) report_.notCopied.append(folder + name);
        Ui::doEvents();
        return true;
    }

    // Each pattern's walk may meet a folder again; it is named once.
    void unreadable(const QString& folder) {
        if (!report_.unreadable.contains(folder)) report_.unreadable.append(folder);
    }
    void passedOver(const QString& folder, const QString& why) {
        for (const QString& line : std::as_const(report_.passedOver))
            if (line.startsWith(folder + QStringLiteral(": "))) return;
        report_.passedOver.append(folder + QStringLiteral(": ") + why);
    }
    bool leftPartWay(const QString& folder) {
        passedOver(folder, QStringLiteral("left part-way: ") + NoLongerLeadsThere(folder));
        return false;
    }

    // A command that could not be handed to the interpreter (its batch file
    // not written, or not read) ends the search at that file: the next
    // command would rewrite a batch file the interpreter may still read.
    template <class Step>
    void runStep(const QString& file, Step step) {
        try {
            step();
        } catch (const RuntimeError& e) {
            throw ToolStopped(e, file, {});
        }
    }

    // Whether the copy arrived whole: a copy that failed (a full drive) leaves
    // no file, or the one that was there before, which may differ.
    bool holds(const QString& file, qint32 length, qint32 crc) {
        try {
            stream_.file(file);
            return stream_.Length() == length && crc32_.GetFileCrc32(stream_) == crc;
        } catch (const RuntimeError&) {
            return false;
        }
    }

    Catalogue& db_;
    QString destination_;
    FileSystem::Pattern spec_;
    FindNewFilesReport& report_;
    std::optional<FolderId> destinationId_;
    FolderBranch branch_;
    // One reader and one calculator serve every file of the walk.
    cBinaryFileStream stream_;
    cCRC32 crc32_;
};

// "name" for the folder texts in the messages.
QString quoted(const QString& text) { return kQuote + text + kQuote; }

void appendNames(QStringList& lines, const QString& heading, const QStringList& names) {
    if (names.isEmpty()) return;
    lines << QString() << heading;
    for (int i = 0; i < names.size() && i < kNamesShown; ++i) lines << names.at(i);
    if (names.size() > kNamesShown)
        lines << QStringLiteral("... and %1 more").arg(names.size() - kNamesShown);
}

}  // namespace

QString NewFileTargetName(const QString& name) {
    const QString ending = name.right(4).toLower();
    const QString xex = QStringLiteral(".xex");
    if (ending == QStringLiteral(".exe"))
        return ReplaceText(ReplaceText(name, QStringLiteral(".exe"), xex, BinaryCompare),
                           QStringLiteral(".EXE"), xex, BinaryCompare);
    if (ending == QStringLiteral(".com"))
        return ReplaceText(ReplaceText(name, QStringLiteral(".com"), xex, BinaryCompare),
                           QStringLiteral(".COM"), xex, BinaryCompare);
    return name;
}

QString CopyCommand(const QString& folder, const QString& name, const QString& destination,
                    const QString& targetName) {
    return QStringLiteral("copy ") + kQuote + folder + name + kQuote + QLatin1Char(' ') + kQuote +
           destination + targetName + kQuote;
}

QString WithFinalBackslash(const QString& folder) {
    return folder.isEmpty() || folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('\\');
}

QString FindNewFilesRefusal(const QString& sourceDir, const QString& destDir) {
    const struct {
        const char* caption;
        QString text;
    } boxes[] = {{"Source Dir:", sourceDir}, {"Destination Dir:", destDir}};
    for (const auto& box : boxes) {
        const QString caption = QString::fromLatin1(box.caption);
        if (IsBlank(box.text)) return QStringLiteral("Please enter a folder as %1").arg(quoted(caption));
        if (box.text.contains(kQuote))
            return QStringLiteral(
                       "The folder %1 of %2 holds a double quote (\"), which no folder name can hold. "
                       "Please correct it.")
                .arg(box.text, quoted(caption));
        if (LineBreaks::holds(box.text))
            return QStringLiteral(
                       "The folder %1 of %2 holds a line break, which no folder name can hold. "
                       "Please correct it.")
                .arg(LineBreaks::shown(box.text), quoted(caption));
    }
    std::optional<QString> hosts[2];
    for (int i = 0; i < 2; ++i) {
        hosts[i] = hostFolderOf(WithFinalBackslash(boxes[i].text));
        if (!hosts[i])
            return QStringLiteral("The folder %1 of %2 does not exist.")
                .arg(boxes[i].text, quoted(QString::fromLatin1(boxes[i].caption)));
    }
    const auto source = folderId(*hosts[0]);
    if (source && source == folderId(*hosts[1]))
        return QStringLiteral(
            "\"Source Dir:\" and \"Destination Dir:\" are the same folder. "
            "Please choose another folder for the new files.");
    return {};
}

void CopyNewFiles(Catalogue& db, const QString& sDest, const QString& sPath, const QString& sSpec,
                  FindNewFilesReport* report) {
    FindNewFilesReport ignored;
    FindNewFilesReport& out = report ? *report : ignored;
    const QString folder = WithFinalBackslash(sPath);
    HeldFolder held;
    try {
        held = OpenWalkedFolder(folder);
    } catch (const RuntimeError&) {
        if (!out.unreadable.contains(folder)) out.unreadable.append(folder);
        return;
    }
    NewFileWalk(db, WithFinalBackslash(sDest), sSpec, out).walk(folder, held);
}

QString FindNewFilesMessage(const FindNewFilesReport& report) {
    if (report.isEmpty()) return QStringLiteral("Operation Complete!");
    QStringList lines{QStringLiteral("The search is over, but not every file was handled.")};
    appendNames(lines, QStringLiteral("Could not be read:"), report.unreadable);
    appendNames(lines, QStringLiteral("New, but could not be copied:"), report.notCopied);
    appendNames(lines, QStringLiteral("Parentheses not taken out of the name:"), report.notRenamed);
    appendNames(lines, QStringLiteral("Folders not searched, or not to the end:"), report.passedOver);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace AtariModules
